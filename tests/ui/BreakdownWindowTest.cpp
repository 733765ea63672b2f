// The breakdown window on real widgets: opened from the dialog after a count, its tree sorted by
// a click, selection passed between the tree and the treemap, zoom, and export.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/walk/LineCounter.h"
#include "presenter/LineCounterJob.h"
#include "presenter/ProgramShell.h"
#include "report/BreakdownExport.h"
#include "ui/MirrelDlg.h"
#include "ui/breakdown/BreakdownItemModel.h"
#include "ui/breakdown/BreakdownOpener.h"
#include "ui/breakdown/BreakdownWindow.h"
#include "ui/breakdown/TreemapWidget.h"

namespace {

namespace fs = std::filesystem;
using mirrel::breakdown::kRootFolder;
using mirrel::breakdown::Node;

class QuietShell : public mirrel::presenter::ProgramShell {
public:
    void ShowMessageBox(std::string_view) override {}
    void ShowHelp() override {}
};

class BreakdownWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mirrel-breakdown-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // big/ holds most lines, many/ most files; top.cpp sits in the root.
        File("big/huge.cpp", 400);
        File("big/inner/small.h", 20);
        for (int i = 0; i < 6; ++i) File("many/f" + std::to_string(i) + ".cpp", 10);
        File("top.cpp", 30);
        File("skip.txt", 99);
        dlg.SetDirectoryChooser([this](QWidget*, const QString&) { return root; });
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void File(const std::string& relative, int lines) {
        const fs::path path = fs::path(root) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path);
        for (int i = 0; i < lines; ++i) out << "x\n";
    }
    void Count() {
        QTest::mouseClick(dlg.findChild<QPushButton*>("IDC_BROWSE"), Qt::LeftButton);
        dlg.findChild<QComboBox*>("IDC_PROJECT_TYPE")->setCurrentIndex(1);
        QTest::mouseClick(dlg.findChild<QPushButton*>("IDOK"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    BreakdownOpener* Opener() { return dlg.findChild<BreakdownOpener*>("BreakdownOpener"); }
    bool MenuItemEnabled() {
        std::unique_ptr<QMenu> menu(Opener()->MakeMenu(&dlg));
        EXPECT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), "Breakdown...");
        return menu->actions().front()->isEnabled();
    }
    BreakdownWindow* OpenWindow() {
        dlg.activateWindow();  // Ctrl+B belongs to the dialog's window
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_B, Qt::ControlModifier);
        BreakdownWindow* window = Opener()->Window();
        if (window != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    // The names of a folder's rows as the tree shows them.
    std::vector<std::string> RowNames(BreakdownWindow* window, const QModelIndex& parent) {
        std::vector<std::string> names;
        auto* model = window->TreeView()->model();
        for (int row = 0; row < model->rowCount(parent); ++row)
            names.push_back(model->index(row, 0, parent).data().toString().toStdString());
        return names;
    }
    Node NodeNamed(BreakdownWindow* window, const std::string& path) {
        Node found = mirrel::breakdown::kNoNode;
        const auto& tree = window->Model()->Tree();
        mirrel::breakdown::VisitInOrder(tree, {mirrel::breakdown::SortKey::Name}, [&](Node node) {
            if (tree.Path(node) == path) found = node;
        });
        return found;
    }

    std::string root;
    QuietShell shell;
    mirrel::LineCounter counter;
    mirrel::presenter::LineCounterJob job{counter};
    CMirrelDlg dlg{shell, job};
};

TEST_F(BreakdownWindowTest, OpensOnlyOnRequestAfterACount) {
    EXPECT_FALSE(MenuItemEnabled());  // greyed before any count
    EXPECT_EQ(OpenWindow(), nullptr);

    Count();
    EXPECT_TRUE(MenuItemEnabled());
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_NE(window->minimumSize(), window->maximumSize());  // resizable
    EXPECT_EQ(window->SummaryText(), "9 files, 510 lines, C++ || C: Complete!");

    // A right-click on the dialog shows the item; choosing it opens the window.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QContextMenuEvent click(QContextMenuEvent::Mouse, {20, 20}, dlg.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&dlg, &click);
    QMenu* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) shown = menu;
    }
    ASSERT_NE(shown, nullptr);
    shown->actions().front()->trigger();
    shown->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    window = Opener()->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    // The same count again brings the same window forward; a new count gives a new one.
    EXPECT_EQ(OpenWindow(), window);
    QPointer<BreakdownWindow> old = window;
    File("big/more.h", 5);
    Count();
    window = OpenWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(window->SummaryText(), "10 files, 515 lines, C++ || C: Complete!");
}

TEST_F(BreakdownWindowTest, TheTreeOpensOneLevelByLinesAndSortsOnAClick) {
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    QTreeView* view = window->TreeView();
    const QModelIndex top = view->model()->index(0, 0);
    EXPECT_TRUE(view->isExpanded(top));
    EXPECT_FALSE(view->isExpanded(view->model()->index(0, 0, top)));
    EXPECT_EQ(RowNames(window, top), (std::vector<std::string>{"big", "many", "top.cpp"}));

    QHeaderView* header = view->header();
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          {header->sectionViewportPosition(section) + 5, header->height() / 2});
    };
    clickHeader(BreakdownItemModel::kFiles);
    EXPECT_EQ(RowNames(window, top), (std::vector<std::string>{"many", "big", "top.cpp"}));
    clickHeader(BreakdownItemModel::kName);
    EXPECT_EQ(RowNames(window, top), (std::vector<std::string>{"big", "many", "top.cpp"}));
    clickHeader(BreakdownItemModel::kName);
    EXPECT_EQ(RowNames(window, top), (std::vector<std::string>{"many", "big", "top.cpp"}));
    EXPECT_TRUE(view->isExpanded(top));  // sorting keeps what was open
}

TEST_F(BreakdownWindowTest, SelectionFollowsBetweenTreeAndTreemapAndDoubleClickZooms) {
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    TreemapWidget* map = window->Treemap();
    QTreeView* view = window->TreeView();

    // A click on a file deep in the map opens its folders in the tree and selects it there.
    const Node small = NodeNamed(window, "big/inner/small.h");
    const QPoint where = map->CenterOf(small);
    ASSERT_NE(where, QPoint(-1, -1));
    QTest::mouseClick(map, Qt::LeftButton, {}, where);
    EXPECT_EQ(window->Model()->NodeOf(view->currentIndex()), small);
    EXPECT_TRUE(view->isExpanded(window->Model()->IndexOf(NodeNamed(window, "big/inner"))));

    // Selecting in the tree selects in the map.
    const Node top = NodeNamed(window, "top.cpp");
    view->setCurrentIndex(window->Model()->IndexOf(top));
    EXPECT_EQ(map->Selected(), top);

    // Double-click goes one folder down, Backspace back up.
    QTest::mouseDClick(map, Qt::LeftButton, {}, map->CenterOf(small));
    EXPECT_EQ(map->ZoomRoot(), NodeNamed(window, "big"));
    QTest::mouseDClick(map, Qt::LeftButton, {}, map->CenterOf(small));
    EXPECT_EQ(map->ZoomRoot(), NodeNamed(window, "big/inner"));
    const auto& cells = map->Cells();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front().rect.width, map->width());  // the zoomed folder fills the map
    QTest::keyClick(map, Qt::Key_Backspace);
    QTest::keyClick(map, Qt::Key_Backspace);
    EXPECT_EQ(map->ZoomRoot(), kRootFolder);
    QTest::keyClick(map, Qt::Key_Backspace);
    EXPECT_EQ(map->ZoomRoot(), kRootFolder);
}

TEST_F(BreakdownWindowTest, ExportWritesTheTableInTheShownOrder) {
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    const std::string path = root + "/export.out";
    int asked = 0;
    window->SetSaveChooser([&](QWidget*, const QString&, const QString& filter, const QString&) {
        ++asked;
        return filter.contains("csv") || filter.contains("json") ? QString::fromStdString(path)
                                                                 : QString();
    });
    const auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const auto& tree = window->Model()->Tree();
    QTest::mouseClick(window->findChild<QPushButton*>("ExportCsv"), Qt::LeftButton);
    EXPECT_EQ(read(),
              mirrel::breakdown::ExportCsv(tree, {mirrel::breakdown::SortKey::Lines}, true, {}));
    // The lines by kind and the language, read as the window opened, after the other columns.
    EXPECT_EQ(read().substr(0, read().find('\r')),
              "kind,path,lines,files,message,code,comment,blank,language");
    EXPECT_NE(read().find("file,big/huge.cpp,400,1,,400,0,0,C++\r\n"), std::string::npos);

    QHeaderView* header = window->TreeView()->header();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        {header->sectionViewportPosition(BreakdownItemModel::kName) + 5, header->height() / 2});
    QTest::mouseClick(window->findChild<QPushButton*>("ExportJson"), Qt::LeftButton);
    EXPECT_EQ(read(),
              mirrel::breakdown::ExportJson(tree, {mirrel::breakdown::SortKey::Name}, true, {}));
    EXPECT_EQ(asked, 2);
}

// The export follows the direction shown too, suggests NAME-lines.csv in the counted folder, and
// adds the extension to a name typed without one.
TEST_F(BreakdownWindowTest, ExportFollowsTheDirectionAndNamesItsFile) {
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    QString suggested;
    window->SetSaveChooser([&](QWidget*, const QString&, const QString&, const QString& offered) {
        suggested = offered;
        return QString::fromStdString(root + "/out");
    });
    const auto read = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    QHeaderView* header = window->TreeView()->header();
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          {header->sectionViewportPosition(section) + 5, header->height() / 2});
    };
    using mirrel::breakdown::SortKey;
    const auto& tree = window->Model()->Tree();
    clickHeader(BreakdownItemModel::kLines);  // the fewest lines first
    QTest::mouseClick(window->findChild<QPushButton*>("ExportCsv"), Qt::LeftButton);
    const std::string name = fs::path(root).filename().string();
    EXPECT_EQ(suggested.toStdString(), root + "/" + name + "-lines.csv");
    const std::string csv = read(root + "/out.csv");
    EXPECT_EQ(csv, mirrel::breakdown::ExportCsv(tree, {SortKey::Lines, true}, true, {}));
    EXPECT_LT(csv.find("dir,many,"), csv.find("dir,big,"));

    clickHeader(BreakdownItemModel::kName);
    clickHeader(BreakdownItemModel::kName);  // from Z
    QTest::mouseClick(window->findChild<QPushButton*>("ExportJson"), Qt::LeftButton);
    EXPECT_EQ(suggested.toStdString(), root + "/" + name + "-lines.json");
    const std::string json = read(root + "/out.json");
    EXPECT_EQ(json, mirrel::breakdown::ExportJson(tree, {SortKey::Name, true}, true, {}));
    EXPECT_LT(json.find("\"path\":\"many\""), json.find("\"path\":\"big\""));
}

// After a failed count the breakdown holds the files whose lines the dialog's Total shows, and
// its exports say that the count failed and why.
TEST_F(BreakdownWindowTest, ExportOfAFailedCountAgreesWithTheTotalAndSaysWhy) {
    fs::create_directory_symlink("loop", fs::path(root) / "loop");
    Count();
    const std::string total = dlg.findChild<QLabel*>("IDC_TOTAL")->text().toStdString();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    const std::string path = root + "/export.json";
    window->SetSaveChooser([&](QWidget*, const QString&, const QString& filter, const QString&) {
        return QString::fromStdString(path + (filter.contains("csv") ? ".csv" : ""));
    });
    const auto read = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    QTest::mouseClick(window->findChild<QPushButton*>("ExportJson"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("ExportCsv"), Qt::LeftButton);
    const std::string json = read(path), csv = read(path + ".csv");
    const std::string why = root + "/loop could not be listed";
    EXPECT_NE(json.find("\"lines\":" + total + ","), std::string::npos) << total << json;
    EXPECT_NE(json.find("],\"complete\":false,\"failure\":{\"path\":\"\",\"message\":\"" + why),
              std::string::npos)
        << json;
    EXPECT_NE(csv.find("\r\nfailed,," + total + ","), std::string::npos) << csv;
    EXPECT_NE(csv.find(why), std::string::npos) << csv;
    EXPECT_NE(window->SummaryText().toStdString().find(", " + total + " lines"), std::string::npos);
}

// A failure deep in a tree names a long path: the summary keeps "Failed:" and shortens the
// reason to its width, so the window stays within the screen; the failing folder is marked.
TEST_F(BreakdownWindowTest, ALongFailureIsShortenedAndTheWindowFitsTheScreen) {
    const fs::path deep = fs::path(root) / std::string(90, 'a') / std::string(90, 'b');
    fs::create_directories(deep);
    fs::create_directory_symlink("loop", deep / "loop");
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->minimumSizeHint().width(), screen.width());
    EXPECT_LE(window->frameGeometry().width(), screen.width());
    EXPECT_TRUE(screen.contains(window->frameGeometry()));

    const QString shown = window->ShownSummary();
    const QString summaryText = window->SummaryText();
    const QString head = summaryText.left(summaryText.indexOf("Failed: ") + 8);
    EXPECT_TRUE(head.endsWith(" lines, C++ || C: Failed: ")) << head.toStdString();
    EXPECT_TRUE(shown.startsWith(head)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(window->SummaryText().contains((deep / "loop").c_str()));
    auto* summary = window->findChild<QWidget*>("BreakdownSummary");
    EXPECT_LE(summary->fontMetrics().horizontalAdvance(shown), summary->width());
    EXPECT_EQ(summary->toolTip(), window->SummaryText());  // the whole reason on hover

    // Nothing below the failing folder was counted: the root holds the failure.
    EXPECT_TRUE(window->Model()->IndexOf(kRootFolder).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(
        window->Model()->IndexOf(NodeNamed(window, "big")).data(Qt::ForegroundRole).isValid());
}

// Each key of the window: Enter on a row and on the map zooms in, a double-click on a row zooms
// without opening or closing it, Backspace and Alt+Up go up, Alt+Left and Back go back, the path
// bar names where the map is and takes it there; Esc and Ctrl+W close.
TEST_F(BreakdownWindowTest, KeysAndThePathBarMoveTheMap) {
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    TreemapWidget* map = window->Treemap();
    QTreeView* view = window->TreeView();
    const Node big = NodeNamed(window, "big"), inner = NodeNamed(window, "big/inner");
    const QString top = QString::fromStdString(root);
    EXPECT_EQ(window->PathParts(), QStringList{top});
    EXPECT_FALSE(window->findChild<QPushButton*>("BreakdownUp")->isEnabled());

    view->setFocus();
    view->setCurrentIndex(window->Model()->IndexOf(big));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(map->ZoomRoot(), big);
    EXPECT_EQ(window->PathParts(), (QStringList{top, "big"}));
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(map->ZoomRoot(), kRootFolder);

    // On the map: the selected file's top folder.
    map->setFocus();
    QTest::mouseClick(map, Qt::LeftButton, {},
                      map->CenterOf(NodeNamed(window, "big/inner/small.h")));
    QTest::keyClick(map, Qt::Key_Enter);
    EXPECT_EQ(map->ZoomRoot(), big);
    QTest::keyClick(map, Qt::Key_Enter);
    EXPECT_EQ(map->ZoomRoot(), inner);
    EXPECT_EQ(window->PathParts(), (QStringList{top, "big", "inner"}));
    QTest::keyClick(map, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(map->ZoomRoot(), big);
    QTest::keyClick(map, Qt::Key_Left, Qt::AltModifier);  // back where it was before going up
    EXPECT_EQ(map->ZoomRoot(), inner);

    // A part of the path bar, then Back.
    QList<QPushButton*> parts;
    for (QPushButton* part : window->findChildren<QPushButton*>("PathPart"))
        if (part->isVisible()) parts.push_back(part);
    ASSERT_EQ(parts.size(), 3);
    QTest::mouseClick(parts.front(), Qt::LeftButton);
    EXPECT_EQ(map->ZoomRoot(), kRootFolder);
    QTest::mouseClick(window->findChild<QPushButton*>("BreakdownBack"), Qt::LeftButton);
    EXPECT_EQ(map->ZoomRoot(), inner);

    // A double-click on a closed row zooms and leaves it closed.
    const QModelIndex many = window->Model()->IndexOf(NodeNamed(window, "many"));
    const QRect row = view->visualRect(many);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());  // as a mouse sends it
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(map->ZoomRoot(), NodeNamed(window, "many"));
    EXPECT_FALSE(view->isExpanded(many));

    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        window = OpenWindow();
        ASSERT_NE(window, nullptr);
        QPointer<BreakdownWindow> open = window;
        QTest::keyClick(window->TreeView(), key.key(), key.keyboardModifiers());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(open.isNull()) << key.key();
    }
}

// Tab goes from the path bar to the tree, the map and the export buttons; the map is named and
// describes its selected cell; the details line follows the mouse.
TEST_F(BreakdownWindowTest, TabReachesEveryPartAndTheMapReadsOut) {
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    std::vector<std::string> visited;
    window->TreeView()->setFocus();
    for (int i = 0; i < 8; ++i) {
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"BreakdownTree", "BreakdownTreemap",
                                                 "BreakdownColours", "ExportCsv", "ExportJson",
                                                 "PathPart", "BreakdownTree", "BreakdownTreemap"}));

    TreemapWidget* map = window->Treemap();
    EXPECT_EQ(map->accessibleName(), "Treemap");
    const Node huge = NodeNamed(window, "big/huge.cpp");
    QTest::mouseClick(map, Qt::LeftButton, {}, map->CenterOf(huge));
    EXPECT_EQ(map->accessibleDescription(),
              "big/huge.cpp: 400 lines (400 code, 0 comment, 0 blank), C++, 95.2 % of big, 78.4 % "
              "of all");
    QTest::mouseMove(map, map->CenterOf(NodeNamed(window, "top.cpp")));
    EXPECT_EQ(window->DetailsText(),
              "top.cpp: 30 lines (30 code, 0 comment, 0 blank), C++, 5.9 % of all");
}

// The window reads the split and the languages as it opens: code, comment and blank columns
// that sort on a click, and a map coloured by folder or by language.
TEST_F(BreakdownWindowTest, ShowsTheSplitAndColoursByLanguage) {
    {
        std::ofstream out(fs::path(root) / "many" / "notes.cpp");
        out << "// a\n\nint b; /* c */\n";  // code 1, comment 1, blank 1
    }
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    QTreeView* view = window->TreeView();
    QHeaderView* header = view->header();
    auto* model = view->model();
    const QModelIndex top = model->index(0, 0);
    for (const auto& [column, title] : {std::pair{BreakdownItemModel::kCode, "Code"},
                                        std::pair{BreakdownItemModel::kComment, "Comment"},
                                        std::pair{BreakdownItemModel::kBlank, "Blank"}}) {
        EXPECT_FALSE(header->isSectionHidden(column)) << title;
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), title);
    }
    const auto cell = [&](const QModelIndex& parent, int row, int column) {
        return model->index(row, column, parent).data().toString().toStdString();
    };
    EXPECT_EQ(cell({}, 0, BreakdownItemModel::kCode), "511");
    EXPECT_EQ(cell({}, 0, BreakdownItemModel::kComment), "1");
    EXPECT_EQ(cell({}, 0, BreakdownItemModel::kBlank), "1");
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        {header->sectionViewportPosition(BreakdownItemModel::kComment) + 5, header->height() / 2});
    EXPECT_EQ(RowNames(window, top), (std::vector<std::string>{"many", "big", "top.cpp"}));

    const auto& state = window->View();
    const Node huge = NodeNamed(window, "big/huge.cpp"),
               small = NodeNamed(window, "big/inner/small.h");
    const Node topFile = NodeNamed(window, "top.cpp");
    window->Treemap()->repaint();  // lays out the cells
    ASSERT_TRUE(window->Colours()->isEnabled());
    EXPECT_NE(state.CellKey(huge), state.CellKey(topFile));  // big/ and the root's own file
    window->Colours()->setCurrentIndex(1);
    EXPECT_EQ(state.Scheme(), mirrel::breakdown::ColourScheme::Language);
    EXPECT_EQ(state.LanguageOf(huge), "C++");
    EXPECT_EQ(state.LanguageOf(small), "C Header");
    EXPECT_EQ(state.LanguageOf(NodeNamed(window, "big")), "C++");  // most of its lines
    EXPECT_EQ(state.CellKey(huge), state.CellKey(topFile));
    EXPECT_NE(state.CellKey(huge), state.CellKey(small));
    EXPECT_EQ(state.CellKey(huge), 0);  // the language of the most lines gets the first hue
}

// Beside six columns of numbers a name still reads: the tree scrolls sideways before the name
// column shrinks below a few words, on a narrow window too.
TEST_F(BreakdownWindowTest, NamesStayReadableBesideTheSplitColumns) {
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    QTreeView* view = window->TreeView();
    const int readable = view->fontMetrics().horizontalAdvance(QString(16, QChar('n')));
    for (const int width : {window->width(), 700, 1200}) {
        window->resize(width, window->height());
        QCoreApplication::processEvents();
        EXPECT_GE(view->header()->sectionSize(BreakdownItemModel::kName), readable) << width;
        const int others =
            view->header()->length() - view->header()->sectionSize(BreakdownItemModel::kName);
        if (view->viewport()->width() > others + readable) {  // room to spare: the name takes it
            EXPECT_EQ(view->header()->length(), view->viewport()->width()) << width;
        }
    }
}

// The breakdown opens beside the dialog where the screen leaves room, not over it.
TEST_F(BreakdownWindowTest, OpensBesideTheDialog) {
    const QRect screen = dlg.screen()->availableGeometry();
    dlg.move(screen.topLeft());
    Count();
    BreakdownWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->frameGeometry().intersects(dlg.frameGeometry()))
        << dlg.frameGeometry().width() << " " << screen.width();
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
}

}  // namespace
