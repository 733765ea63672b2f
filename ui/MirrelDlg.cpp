#include "MirrelDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "app/MessageBox.h"
#include "engine/ProjectTypes.h"
#include "engine/SearchPattern.h"
#include "mirrel/Version.h"

namespace {

const QString kChooseDirectoryText = QStringLiteral("Please choose a directory...");
const QString kCreditLine = QStringLiteral("Mirrel " MIRREL_VERSION " - counts the lines of your sources");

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
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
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

// Marks a job as running for its lifetime: file-failure boxes show the failing file's report
// first, and what the user asked for meanwhile is handled once the job is over, whichever way
// it ends.
class CMirrelDlg::JobScope {
public:
    explicit JobScope(CMirrelDlg& dialog) : m_dialog(dialog) {
        m_dialog.m_bRunning = true;
        m_dialog.m_lastRefresh = std::chrono::steady_clock::now();
    }

    ~JobScope() {
        m_dialog.FlushDisplay();
        m_dialog.m_bRunning = false;
        if (!m_dialog.m_vecDeferred.empty()) {
            QPointer<CMirrelDlg> dialog(&m_dialog);
            QMetaObject::invokeMethod(
                &m_dialog, [dialog] { if (dialog) dialog->RunDeferred(); }, Qt::QueuedConnection);
        }
    }

    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    CMirrelDlg& m_dialog;
};

CMirrelDlg::CMirrelDlg(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint),
      m_chooser(ChooseWithQtDialog) {
    setWindowTitle(QStringLiteral("MirrelLine"));
    setSizeGripEnabled(false);
    setAcceptDrops(true);
    CreateControls();

    // The program's icon when its resources are linked in; otherwise the application's.
    const QString icon = QStringLiteral(":/IDR_MAINFRAME");
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));

    for (std::string_view label : mirrel::kProjectTypeLabels) m_pProjectType->addItem(DisplayText(label));
    m_pProjectType->setCurrentIndex(0);
    m_pPath->setText(kChooseDirectoryText);
    m_pStart->setFocus(Qt::OtherFocusReason);
}

CMirrelDlg::~CMirrelDlg() = default;

void CMirrelDlg::CreateControls() {
    // Dialog units: x in quarters of the font's average character width, y in eighths of its height.
    const QFontMetrics metrics(font());
    const int averageWidth =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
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
    m_hStatusBar = new QStatusBar(this);
    m_hStatusBar->setObjectName(QStringLiteral("IDC_STATUSBAR"));
    m_hStatusBar->setSizeGripEnabled(false);
    const int barHeight = m_hStatusBar->sizeHint().height();
    m_hStatusBar->setGeometry(0, height - barHeight, width, barHeight);
    m_hStatusBar->showMessage(kCreditLine);

    setFixedSize(width, height);

    connect(m_pStart, &QPushButton::clicked, this, &CMirrelDlg::OnStart);
    connect(m_pQuit, &QPushButton::clicked, this, &CMirrelDlg::OnQuit);
    connect(m_pBrowse, &QPushButton::clicked, this, &CMirrelDlg::OnBrowse);
}

void CMirrelDlg::SetDirectoryChooser(DirectoryChooser chooser) {
    m_chooser = chooser ? std::move(chooser) : DirectoryChooser(ChooseWithQtDialog);
}

QString CMirrelDlg::StatusText() const {
    return m_bDisplayStale ? DisplayText(m_strReportText) : m_hStatusBar->currentMessage();
}

QString CMirrelDlg::TotalText() const {
    return m_bDisplayStale ? QString::number(m_nReportTotal) : m_pTotal->text();
}

void CMirrelDlg::SetStatusText(const QString& text) { m_hStatusBar->showMessage(text); }

void CMirrelDlg::FlushDisplay() {
    if (!m_bDisplayStale) return;
    m_bDisplayStale = false;
    // The file first, then the total that comes before it.
    SetStatusText(DisplayText(m_strReportText));
    m_pTotal->setText(QString::number(m_nReportTotal));
}

void CMirrelDlg::RunWhenIdle(std::function<void()> action) {
    if (m_bRunning) {
        m_vecDeferred.push_back(std::move(action));
        return;
    }
    action();
}

void CMirrelDlg::RunDeferred() {
    std::vector<std::function<void()>> actions = std::move(m_vecDeferred);
    m_vecDeferred.clear();
    m_bEnded = false;
    QPointer<CMirrelDlg> self(this);
    for (auto& action : actions) {
        if (!self || m_bEnded) return;  // nothing after a Quit
        RunWhenIdle(std::move(action));
    }
}

void CMirrelDlg::OnBrowse() {
    RunWhenIdle([this] {
        const std::optional<std::string> chosen = m_chooser(this, kChooseDirectoryText);
        if (!chosen) return;
        m_pPath->setText(DisplayText(*chosen));
        m_counter.SetRoot(mirrel::PatternForDirectory(*chosen));  // "/" gives "//*": the walk folds it
    });
}

void CMirrelDlg::OnDropFiles(const std::vector<std::string>& paths) {
    if (paths.size() > 1) {
        mirrel::app::ShowMessageBox("Just can prase only one directory!");
        return;
    }
    const std::string path = mirrel::DroppedItemPath(paths.front());
    m_pPath->setText(DisplayText(path));
    m_counter.SetRoot(mirrel::RootForDroppedItem(path));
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
    RunWhenIdle([this, paths = std::move(*paths)] { OnDropFiles(paths); });
}

void CMirrelDlg::OnStart() {
    if (m_bRunning) return;  // one job at a time
    const int index = m_pProjectType->currentIndex();
    if (index < mirrel::kFirstProjectType) {
        mirrel::app::ShowMessageBox("Choose Your Project Type!!!");
        return;
    }
    m_counter.SetProjectType(index);
    bool complete = false;
    {
        JobScope job(*this);
        complete = m_counter.Run(*this);
    }
    if (!complete) SetStatusText(QStringLiteral("Failed!"));
}

void CMirrelDlg::OnQuit() {
    RunWhenIdle([this] {
        m_bEnded = true;
        QDialog::reject();
    });
}

void CMirrelDlg::reject() { OnQuit(); }

void CMirrelDlg::accept() {}

void CMirrelDlg::OnCountProgress(const std::string& text, std::int64_t total) {
    m_strReportText.assign(text);
    m_nReportTotal = total;
    m_bDisplayStale = true;
    if (!m_bRunning) {
        FlushDisplay();
        return;
    }
    KeepAlive();
}

void CMirrelDlg::OnFileFailure(const mirrel::FileFailure& failure) {
    FlushDisplay();  // the box comes after its file's report has been painted
    mirrel::app::ShowMessageBox(mirrel::FailureMessage(failure));
}

void CMirrelDlg::OnStillCounting() {
    if (m_bRunning) KeepAlive();
}

// Repaint and answer the window system now and then; input waits until the job has ended.
void CMirrelDlg::KeepAlive() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastRefresh < m_refreshInterval) return;
    FlushDisplay();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_lastRefresh = std::chrono::steady_clock::now();
}
