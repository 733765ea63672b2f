#include "MirrelDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
#include <string_view>
#include <utility>

#include "presenter/DialogTexts.h"
#include "ui/StatusWindow.h"
#include "ui/breakdown/BreakdownOpener.h"

namespace {

QString DisplayText(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The file-system bytes of a local file URL, or nothing for any other URL. Percent-escapes are
// decoded to raw bytes, so a name that is not valid UTF-8 arrives unchanged (converting through
// QString would replace its bytes).
std::optional<std::string> LocalPathOf(const QUrl& url) {
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;  // a file on another machine
    }
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty()) return std::nullopt;
    return bytes.toStdString();
}

// The dropped items as paths, or nothing when the drop holds anything but local files.
std::optional<std::vector<std::string>> DroppedPaths(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        auto path = LocalPathOf(url);
        if (!path) return std::nullopt;
        paths.push_back(std::move(*path));
    }
    if (paths.empty()) return std::nullopt;
    return paths;
}

std::optional<std::string> ChooseWithQtDialog(QWidget* parent, const QString& title) {
    const QString directory =
        QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
    if (directory.isEmpty()) return std::nullopt;
    return QFile::encodeName(directory).toStdString();
}

}  // namespace

CMirrelDlg::CMirrelDlg(mirrel::presenter::ProgramShell& shell, QWidget* parent)
    : CMirrelDlg(shell, m_ownJob, parent) {}

CMirrelDlg::CMirrelDlg(mirrel::presenter::ProgramShell& shell, mirrel::presenter::CountJob& job,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_shell(shell),
      m_chooser(ChooseWithQtDialog),
      m_presenter(*this, job) {
    setWindowTitle(QStringLiteral("MirrelLine"));
    setSizeGripEnabled(false);
    setAcceptDrops(true);
    CreateControls();

    // The program's icon when its resources are linked in; otherwise the application's.
    const QString icon = QStringLiteral(":/IDR_MAINFRAME");
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));

    m_presenter.OnInitDialog();
    m_pStart->setFocus(Qt::OtherFocusReason);
    new BreakdownOpener(this, [this] { return m_presenter.LastBreakdown(); });
}

CMirrelDlg::~CMirrelDlg() = default;

void CMirrelDlg::CreateControls() {
    // Dialog units: x in quarters of the font's average character width, y in eighths of its
    // height.
    const QFontMetrics metrics(font());
    const int alphabetWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int averageWidth = (alphabetWidth / 26 + 1) / 2;
    const int charHeight = metrics.height();
    const auto dluX = [averageWidth](int x) { return (x * averageWidth + 2) / 4; };
    const auto dluY = [charHeight](int y) { return (y * charHeight + 4) / 8; };
    const auto place = [&](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(dluX(x), dluY(y), dluX(width), dluY(height));
    };

    // Template order, which is also the tab order.
    m_pStart = new QPushButton(QStringLiteral("Start"), this);
    m_pStart->setObjectName(QStringLiteral("IDOK"));
    m_pStart->setDefault(true);
    place(m_pStart, 83, 77, 50, 14);

    m_pQuit = new QPushButton(QStringLiteral("Quit"), this);
    m_pQuit->setObjectName(QStringLiteral("IDCANCEL"));
    place(m_pQuit, 141, 77, 50, 14);

    m_pPath = new QLineEdit(this);
    m_pPath->setObjectName(QStringLiteral("IDC_PATH"));
    m_pPath->setReadOnly(true);
    place(m_pPath, 18, 14, 141, 14);

    m_pBrowse = new QPushButton(QStringLiteral("..."), this);
    m_pBrowse->setObjectName(QStringLiteral("IDC_BROWSE"));
    place(m_pBrowse, 164, 14, 25, 14);

    m_pTotalLabel = new QLabel(QStringLiteral("Total:"), this);
    m_pTotalLabel->setObjectName(QStringLiteral("IDC_STATIC"));
    m_pTotalLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_pTotalLabel, 21, 58, 32, 11);

    m_pTotal = new QLabel(this);
    m_pTotal->setObjectName(QStringLiteral("IDC_TOTAL"));
    m_pTotal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pTotal->setTextFormat(Qt::PlainText);
    place(m_pTotal, 61, 58, 89, 8);

    // Names for screen readers where the drawn text says little; what is drawn stays.
    m_pPath->setAccessibleName(DisplayText(mirrel::presenter::kPathBoxName));
    m_pBrowse->setAccessibleName(DisplayText(mirrel::presenter::kBrowseButtonName));
    m_pTotal->setAccessibleName(DisplayText(mirrel::presenter::kTotalName));
    m_pTotalLabel->setBuddy(m_pTotal);

    // The template's height of 30 includes the dropped list; the closed box takes its own height.
    m_pProjectType = new QComboBox(this);
    m_pProjectType->setObjectName(QStringLiteral("IDC_PROJECT_TYPE"));
    m_pProjectType->setInsertPolicy(QComboBox::InsertAtBottom);
    m_pProjectType->setGeometry(dluX(18), dluY(34), dluX(142),
                                std::min(m_pProjectType->sizeHint().height(), dluY(30)));

    setTabOrder(m_pStart, m_pQuit);
    setTabOrder(m_pQuit, m_pPath);
    setTabOrder(m_pPath, m_pBrowse);
    setTabOrder(m_pBrowse, m_pProjectType);

    const int width = dluX(kDialogWidthDlu);
    const int height = dluY(kDialogHeightDlu);
    m_hStatusBar = new StatusWindow(this);
    m_hStatusBar->setObjectName(QStringLiteral("IDC_STATUSBAR"));
    m_hStatusBar->setSizeGripEnabled(false);
    const int barHeight = m_hStatusBar->sizeHint().height();
    m_hStatusBar->setGeometry(0, height - barHeight, width, barHeight);

    setFixedSize(width, height);

    connect(m_pStart, &QPushButton::clicked, this, &CMirrelDlg::OnStart);
    connect(m_pQuit, &QPushButton::clicked, this, &CMirrelDlg::OnQuit);
    connect(m_pBrowse, &QPushButton::clicked, this, &CMirrelDlg::OnBrowse);
}

// Entering and moving over the window are judged alike: local files only.
void CMirrelDlg::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CMirrelDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppedPaths(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CMirrelDlg::dropEvent(QDropEvent* event) {
    auto paths = DroppedPaths(event->mimeData());
    if (!paths) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The data goes with the event, so take the paths now even when the drop has to wait for a job.
    OnDropFiles(std::move(*paths));
}

void CMirrelDlg::SetDirectoryChooser(DirectoryChooser chooser) {
    m_chooser = chooser ? std::move(chooser) : DirectoryChooser(ChooseWithQtDialog);
}

void CMirrelDlg::OnBrowse() { m_presenter.OnBrowse(); }

void CMirrelDlg::OnStart() { m_presenter.OnStart(); }

void CMirrelDlg::OnQuit() { m_presenter.OnQuit(); }

void CMirrelDlg::OnHelp() { m_presenter.OnHelp(); }

void CMirrelDlg::reject() { OnQuit(); }

void CMirrelDlg::accept() {}

void CMirrelDlg::OnDropFiles(std::vector<std::string> paths) {
    m_presenter.OnDropFiles(std::move(paths));
}

void CMirrelDlg::SetProjectTypes(const std::vector<std::string_view>& labels, int selected) {
    m_pProjectType->clear();
    for (std::string_view label : labels) m_pProjectType->addItem(DisplayText(label));
    m_pProjectType->setCurrentIndex(selected);
}

int CMirrelDlg::SelectedProjectType() const { return m_pProjectType->currentIndex(); }

void CMirrelDlg::SetStatusText(std::string_view text) {
    if (m_hStatusBar != nullptr) m_hStatusBar->showMessage(DisplayText(text));
}

// The total's accessible name is "Total": its number goes with it as the description.
void CMirrelDlg::SetTotalText(std::string_view text) {
    const QString shown = DisplayText(text);
    m_pTotal->setText(shown);
    m_pTotal->setAccessibleDescription(shown);
}

void CMirrelDlg::SetPathText(std::string_view text) { m_pPath->setText(DisplayText(text)); }

void CMirrelDlg::SetStatusTip(std::string_view text) {
    if (m_hStatusBar != nullptr) m_hStatusBar->setToolTip(DisplayText(text));
}

// Over every widget of the window, whatever cursor the widget has of its own.
void CMirrelDlg::SetBusy(bool busy) {
    if (busy == m_bBusy) return;
    m_bBusy = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void CMirrelDlg::ShowMessage(std::string_view text) { m_shell.ShowMessageBox(text); }

std::optional<std::string> CMirrelDlg::ChooseDirectory(std::string_view title) {
    return m_chooser(this, DisplayText(title));
}

// Paints and answers the window system, and dispatches input: Quit, Esc and the close box must
// reach the presenter during a count, and it holds every other command until the count has ended.
void CMirrelDlg::LetWindowSystemIn() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void CMirrelDlg::PostHeldInput() {
    QPointer<CMirrelDlg> dialog(this);
    QMetaObject::invokeMethod(
        this,
        [dialog] {
            if (dialog) dialog->m_presenter.RunHeldInput();
        },
        Qt::QueuedConnection);
}

void CMirrelDlg::EndDialog() { QDialog::reject(); }

void CMirrelDlg::ShowHelp() { m_shell.ShowHelp(); }
