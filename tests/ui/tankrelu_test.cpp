// SPDX-License-Identifier: MIT
// The main window: start-up from the log file, the refresh, closing, layout,
// keyboard order and the menu. The operations behind the buttons are tested
// in the engine's tests; here only their wiring to the window is.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cerrno>

#include "engine/errors.h"
#include "storage/fileerror.h"
#include "tests/ui/uitestfixture.h"

namespace tankrel::test {
namespace {

// The twelve fields in the order UpdateDisplay fills them.
std::vector<QLineEdit*> twelveFields(const TTankrelF& w) {
    // Order matters: tests compare whole vectors of texts, so this list must match the order
    // UpdateDisplay fills the fields in.
    std::vector<QLineEdit*> fields;
    for (const char* name : {"Edit1", "Edit2", "Edit9", "Edit3", "Edit10", "Edit4", "Edit6",
                             "Edit8", "Edit7", "Edit11", "Edit12", "Edit13"})
        fields.push_back(control<QLineEdit>(w, name));
    return fields;
}

// Converted to std::string so a failed comparison prints readable texts.
std::vector<std::string> texts(const std::vector<QLineEdit*>& edits) {
    std::vector<std::string> result;
    for (const QLineEdit* edit : edits) result.push_back(edit->text().toStdString());
    return result;
}

// The texts the fields hold as designed, before any refresh has written to them; they survive when
// the log cannot be read.
const std::vector<std::string> kDesignTexts = {"18.72", "72.63",  "35123", "23.5", "22.9",  "6",
                                               "255.6", "958.50", "5953",  "3.75", "11.41", "4165"};

// The log after three fill-ups and an Undo (day 45123 + 21): three readings
// shown, the fill-up taken back in the fuel and purchase fields. Window at
// top 120, left 340.
const QByteArray kThreeEntryLog =
    "120\r\n340\r\n3\r\n"
    " 4.51230000000000E+0004\r\n 4.51300000000000E+0004\r\n 4.51300000000000E+0004\r\n"
    " 4.51370000000000E+0004\r\n 4.51440000000000E+0004\r\n"
    " 0.00000000000000E+0000\r\n 1.20000000000000E+0001\r\n 1.10000000000000E+0001\r\n"
    " 2.20000000000000E+0001\r\n"
    " 0.00000000000000E+0000\r\n 3.90000000000000E+0001\r\n 3.52000000000000E+0001\r\n"
    " 6.90000000000000E+0001\r\n"
    " 2.95454545454545E+0001\r\n"
    " 1.00000000000000E+0003\r\n 1.30000000000000E+0003\r\n 1.30000000000000E+0003\r\n"
    " 1.65000000000000E+0003\r\n 1.98000000000000E+0003\r\n"
    " 2.91666666666667E+0001\r\n 7.00000000000000E+0000\r\n 6.50000000000000E+0002\r\n"
    " 3.13636363636364E+0000\r\n 4.92857142857143E+0000\r\n 1.79892857142857E+0003\r\n";

// With no log file, start() shows an empty log: counter #0, button caption Setup, every field 0,
// and the window at 10, 10.
TEST_F(WindowTest, FirstStartWithoutFileShowsEmptyLogAtTenTen) {
    auto w = start();
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#0");
    EXPECT_EQ(control<QPushButton>(*w, "Button3")->text(), "Setup");
    EXPECT_EQ(texts(twelveFields(*w)), std::vector<std::string>(12, "0"));
    EXPECT_EQ(w->pos(), QPoint(10, 10));
    // A new log's start date is today's day number from the fixture's clock.
    EXPECT_EQ(w->logState().StartDate, clock.day);
    EXPECT_FALSE(figExists()) << "reading must not create the file";
}

TEST_F(WindowTest, StartLoadsFileAndShowsRegionalDecimalSymbol) {
    writeFig(kThreeEntryLog);
    // The decimal symbol comes from the fixture's regional setting, not from the text in the file.
    decimal.symbol = ',';
    auto w = start();
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#3");
    EXPECT_EQ(control<QPushButton>(*w, "Button3")->text(), "Enter");
    // Each field has its own number of decimals: 2.91666666666667E+0001 shows as 29,2 with one
    // decimal, while 1.79892857142857E+0003 shows as 1799 with none.
    const std::vector<std::string> expected = {"11", "35,2", "1650", "29,2", "29,5", "7",
                                               "22", "69",   "650",  "3,14", "4,93", "1799"};
    EXPECT_EQ(texts(twelveFields(*w)), expected);
    // Left from line 2, top from line 1.
    EXPECT_EQ(w->pos(), QPoint(340, 120));
}

// A saved position far off every screen is ignored, and the window opens at the designed offset
// from the primary screen's available area.
TEST_F(WindowTest, SavedPositionOutOfReachOpensAtTheDesignedPosition) {
    QByteArray log = kThreeEntryLog;
    log.replace("120\r\n340\r\n", "-5000\r\n-1280\r\n");
    writeFig(log);
    // create() builds the window without showing it; the position is already set at this point.
    auto w = create();
    const QPoint primary = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
    EXPECT_EQ(w->pos(), primary + QPoint(kDesignedLeft, kDesignedTop));
    EXPECT_EQ(w->logState().SavedTop, -5000) << "the log keeps what it read";
}

TEST_F(WindowTest, ReachableSavedPositionIsAppliedAndWrittenBackUnchanged) {
    // The title bar's left end on the screen's right edge: still reachable.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // 48 pixels in from the right edge and 24 up from the bottom: the title bar is still on
    // screen, so the position counts as reachable.
    const QPoint saved(screen.right() + 1 - 48, screen.bottom() + 1 - 24);
    QByteArray log = kThreeEntryLog;
    // The first log line is the top and the second is the left, so y goes before x.
    log.replace("120\r\n340\r\n",
                QByteArray::number(saved.y()) + "\r\n" + QByteArray::number(saved.x()) + "\r\n");
    writeFig(log);
    auto w = start();
    EXPECT_EQ(w->pos(), saved);
    w->close();
    // The file keeps CRLF endings, so splitting on '\n' leaves each line ending in '\r'.
    const QList<QByteArray> lines = readFig().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray::number(saved.y()) + "\r");
    EXPECT_EQ(lines[1], QByteArray::number(saved.x()) + "\r");
}

TEST_F(WindowTest, DamagedFileIsReportedAtCreationAndShowAndDesignIsKept) {
    // A count line that is not a number makes reading fail.
    writeFig("10\r\n10\r\nabc\r\n");
    boxes.expectError(kTestTitle, "Invalid numeric input.");
    auto w = create();
    // Reading happens twice, once while the window is built and once when it is shown, and each
    // reports its own error box.
    EXPECT_EQ(boxes.shown, 1) << "FormCreate reports the damaged file";
    boxes.expectError(kTestTitle, "Invalid numeric input.");
    w->show();
    EXPECT_EQ(boxes.shown, 2) << "FormShow reads the file again";
    EXPECT_TRUE(w->isVisible());
    // #14 and the texts below are the designed values, so a failed read leaves the window as
    // designed, not zeroed.
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#14");
    EXPECT_EQ(control<QPushButton>(*w, "Button3")->text(), "Setup");
    EXPECT_EQ(texts(twelveFields(*w)), kDesignTexts);
    // Unlike the unreachable saved position, no offset from the primary screen is added here.
    EXPECT_EQ(w->pos(), QPoint(kDesignedLeft, kDesignedTop));
}

// A log in the user's data folder: the folder is made, private, at the first
// save and not before.
TEST_F(WindowTest, LogInADataFolderIsSavedIntoAPrivateFolderMadeAtTheFirstSave) {
    // Builds a home folder beside the fixture's log path so the data folder is made inside the
    // test's own space.
    const QString home = QFileInfo(figPath()).absolutePath() + QStringLiteral("/home");
    const QString folder = home + QStringLiteral("/.local/share/tankrel");
    TankrelServices inDataFolder = services();
    inDataFolder.figPath = (folder + QStringLiteral("/tankrel.fig")).toStdString();
    inDataFolder.figFolder = folder.toStdString();
    auto w = std::make_unique<TTankrelF>(inDataFolder);
    w->show();
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#0");
    // Showing the window reads the log but must leave the folder tree uncreated.
    EXPECT_FALSE(QFileInfo::exists(home)) << "reading must not make the folder";
    control<QLineEdit>(*w, "Edit9")->setText(QStringLiteral("35123"));
    // Pressing Setup with an odometer reading is the first save, which must create the folder.
    QTest::mouseClick(control<QPushButton>(*w, "Button3"), Qt::LeftButton);
    EXPECT_EQ(w->logState().EntryCount, 1);
    const QFileInfo made(folder);
    ASSERT_TRUE(made.isDir());
    // Any permission bit outside the user's own read, write and execute must be clear: no group or
    // other access.
    EXPECT_EQ(made.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser |
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
              QFileDevice::Permissions())
        << "private to the user";
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/tankrel.fig")));
    // The fixture's usual log path must stay untouched; the log exists only in the data folder.
    EXPECT_FALSE(figExists()) << "nothing beside where the program would keep it";
}

TEST_F(WindowTest, DataFolderThatCannotBeMadeIsAFileErrorAndTheWindowStaysOpen) {
    TankrelServices blocked = services();
    // The folder path lies inside the log path, so once a plain file sits at the log path the
    // folder cannot be made.
    blocked.figFolder = (figPath() + QStringLiteral("/tankrel")).toStdString();
    blocked.figPath = blocked.figFolder + "/tankrel.fig";
    auto w = std::make_unique<TTankrelF>(blocked);
    w->show();
    // A file where a folder should be: the save fails even for root.
    writeFig("not a folder");
    boxes.expectError(kTestTitle,
                      errorBoxText(QString::fromStdString(FileError::textForErrno(ENOTDIR))));
    // Closing saves the log; a failed save turns the close down and leaves the window open.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(WindowTest, ShowReadsTheFileAgainWithoutRefreshingOrMoving) {
    // Built with no file present, so window creation places the window at 10, 10 and shows an
    // empty log.
    auto w = create();
    writeFig(kThreeEntryLog);
    w->show();
    // The log state is read again from the file written after creation.
    EXPECT_EQ(w->logState().EntryCount, 3) << "FormShow loads the log";
    EXPECT_EQ(w->logState().SavedTop, 120);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#0") << "FormShow does not refresh";
    EXPECT_EQ(w->pos(), QPoint(10, 10)) << "only FormCreate moves the window";
}

// The first close fails to write and is refused; once the obstacle is gone a second close writes
// and succeeds.
TEST_F(WindowTest, CloseThatCannotWriteKeepsWindowOpenAndLaterCloseWrites) {
    auto w = start();
    w->move(33, 44);
    // A folder where the file should be: the write fails even for root.
    ASSERT_TRUE(QDir().mkdir(figPath()));
    boxes.expectError(kTestTitle, "File access denied.");
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    ASSERT_TRUE(QDir().rmdir(figPath()));
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    const QList<QByteArray> lines = figLines();
    // 28 lines, as many as kThreeEntryLog has: two position lines, the count and the stored
    // values.
    ASSERT_GE(lines.size(), 28);
    // move(33, 44) set the frame's left to 33 and top to 44, and the file stores the top first.
    EXPECT_EQ(lines[0], "44") << "top edge of the frame";
    EXPECT_EQ(lines[1], "33") << "left edge of the frame";
    // The count stays 0: no entry was made.
    EXPECT_EQ(lines[2], "0");
}

TEST_F(WindowTest, ExitWritesTheLogAndClosesTheWindow) {
    auto w = start();
    control<QAction>(*w, "Exit1")->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(figExists());
}

// One counter value, with the label text and button caption expected after a refresh.
struct CounterCase {
    int32_t count;
    const char* label;
    const char* captionAfter;  // the caption was "before" when the refresh ran
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << "count " << c.count; }

class CounterTest : public WindowTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterTest, RefreshWritesCounterAndOnlyEverEnter) {
    const CounterCase& c = GetParam();
    auto w = start();
    // A caption that no refresh would set, so any change the refresh makes is visible.
    logWindow(*w).setButton3Caption("before");
    w->logState().EntryCount = c.count;
    logWindow(*w).UpdateDisplay();
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text().toStdString(), c.label);
    EXPECT_EQ(control<QPushButton>(*w, "Button3")->text().toStdString(), c.captionAfter);
    // The counter label sizes itself to its text, left and top fixed.
    EXPECT_EQ(control<QLabel>(*w, "Label9")->size(), control<QLabel>(*w, "Label9")->sizeHint());
    EXPECT_EQ(control<QLabel>(*w, "Label9")->pos(), QPoint(145, 43));
}

// Only positive counts switch the caption to Enter; 0 and negative counts leave it alone, so the
// refresh never sets Setup.
INSTANTIATE_TEST_SUITE_P(Counts, CounterTest,
                         ::testing::Values(CounterCase{0, "#0", "before"},
                                           CounterCase{1, "#1", "Enter"},
                                           CounterCase{14, "#14", "Enter"},
                                           CounterCase{123456789, "#123456789", "Enter"},
                                           CounterCase{-3, "#-3", "before"}));

// Fields are filled in order until one fails: Edit1 and Edit2 are written, the throw comes at
// Edit9, and every later field keeps "old".
TEST_F(WindowTest, RefreshEndsAtTheFieldBeyondTheRoundingLimit) {
    auto w = start();
    for (QLineEdit* edit : twelveFields(*w)) edit->setText("old");
    w->logState().Fuel2 = 12.5L;
    w->logState().Odo2 = 1e18L;  // beyond the limit at one decimal place
    // Feeds Edit3, which the refresh never reaches, so it still reads "old".
    w->logState().CurMpg = 30;
    EXPECT_THROW(logWindow(*w).UpdateDisplay(), FloatError);
    EXPECT_EQ(control<QLineEdit>(*w, "Edit1")->text(), "12.5");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit2")->text(), "0");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit9")->text(), "old");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit3")->text(), "old");
}

// Button2Click is called directly; the error it raises must be shown in a box, not passed on.
TEST_F(WindowTest, ErrorInsideAButtonHandlerIsShownAndSkipsTheWrite) {
    // Three readings, the last fill-up undoable; the reading before it is too
    // large to show, so the refresh after Undo fails before writecfg.
    writeFig(kThreeEntryLog);
    auto w = start();
    LogState& s = w->logState();
    s.Cost0 = 30;
    s.Fuel0 = 10;
    // The reading before the last fill-up, made too large for the display so the refresh after the
    // step-back throws.
    s.Odo1 = 1e18L;
    const QByteArray before = readFig();
    boxes.expectError(kTestTitle, "Invalid floating point operation.");
    w->Button2Click();
    // The step-back happens before the failing refresh and is not undone: the count drops from 3
    // to 2.
    EXPECT_EQ(s.EntryCount, 2) << "the change made before the error stays";
    // The counter label is updated before the field that fails.
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#2");
    EXPECT_EQ(readFig(), before) << "the write after the failed refresh is skipped";
    EXPECT_TRUE(w->isVisible());
}

// Where a control must stand: object name, parent object name, and the rectangle relative to that
// parent.
struct GeometryCase {
    const char* name;
    const char* parent;
    QRect rect;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class GeometryTest : public WindowTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GeometryTest, ControlStandsWhereDesigned) {
    const GeometryCase& c = GetParam();
    auto w = start();
    auto* widget = w->findChild<QWidget*>(c.name);
    ASSERT_NE(widget, nullptr);
    // The parent is checked by object name, so a control placed under the wrong parent fails even
    // with the right rectangle.
    EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), c.parent);
    EXPECT_EQ(widget->geometry(), c.rect);
}

// The last argument names each generated test after its control.
INSTANTIATE_TEST_SUITE_P(Controls, GeometryTest,
                         ::testing::Values(GeometryCase{"Edit1", "client", {199, 78, 113, 27}},
                                           GeometryCase{"Edit2", "client", {199, 110, 113, 27}},
                                           GeometryCase{"Edit9", "client", {199, 141, 113, 27}},
                                           GeometryCase{"Panel1", "client", {13, 182, 316, 278}},
                                           GeometryCase{"Edit3", "Panel1", {187, 5, 113, 27}},
                                           GeometryCase{"Edit8", "Panel1", {187, 122, 113, 27}},
                                           GeometryCase{"Edit13", "Panel1", {187, 241, 113, 27}},
                                           GeometryCase{"Button3", "client", {225, 472, 74, 25}},
                                           GeometryCase{"Button1", "client", {44, 473, 74, 25}},
                                           GeometryCase{"Button2", "client", {134, 473, 74, 25}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With Arial or its metric twin the captions have their designed widths, so
// none runs under its field.
TEST_F(WindowTest, LabelsKeepLeftTopAndFitTheirText) {
    auto w = start();
    const struct {
        QLabel* label;
        QPoint pos;
        int designedWidth;
        const char* caption;
    } cases[] = {
        {control<QLabel>(*w, "Label2"), {24, 83}, 173, "Fuel..................(Gallons)"},
        {control<QLabel>(*w, "Label4"), {24, 115}, 173, "Purchase........( Dollars)"},
        {control<QLabel>(*w, "Label12"), {24, 146}, 171, "Odometer........(  Miles  )"},
        {control<QLabel>(*w, "Label6"), {15, 11}, 168, "Current...........(   MPG  )"},
        {control<QLabel>(*w, "Label10"), {15, 40}, 168, "Average..........(   MPG  )"},
        {control<QLabel>(*w, "Label7"), {15, 69}, 168, "Last Fill...........(  Days  )"},
        {control<QLabel>(*w, "Label3"), {14, 99}, 170, "Total Fuel.......(Gallons)"},
        {control<QLabel>(*w, "Label8"), {14, 127}, 169, "Total Cost ......(Dollars)"},
        {control<QLabel>(*w, "Label5"), {14, 157}, 169, "Total Distance( Miles  )"},
        {control<QLabel>(*w, "Label11"), {15, 187}, 170, "Average.........($/Gallon)"},
        {control<QLabel>(*w, "Label13"), {15, 217}, 167, "Average.........(  $/Day  )"},
        {control<QLabel>(*w, "Label14"), {15, 247}, 168, "Estimated......( $/Year  )"},
    };
    const QString family = QFontInfo(control<QLabel>(*w, "Label2")->font()).family();
    // Designed widths only apply to these two fonts, which share glyph widths.
    const bool metricFont = family == "Arial" || family == "Liberation Sans";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.label->text().toStdString(), c.caption);
        EXPECT_EQ(c.label->pos(), c.pos);
        // Each label sizes itself to its text, so its width follows the font and caption.
        EXPECT_EQ(c.label->size(), c.label->sizeHint());
        // The widths hold for Arial and its metric twin only.
        if (metricFont) {
            // Within a pixel: hinted advances of a few glyphs differ between the two fonts.
            EXPECT_NEAR(c.label->width(), c.designedWidth, 1);
            // The caption ends before its field begins.
            EXPECT_LT(c.label->geometry().right(),
                      c.label->parentWidget() == control<QFrame>(*w, "Panel1") ? 187 : 199);
        }
    }
    EXPECT_EQ(control<QLabel>(*w, "Label6")->parentWidget(), control<QFrame>(*w, "Panel1"));
    EXPECT_EQ(control<QLabel>(*w, "Label1")->pos(), QPoint(57, 5));
    EXPECT_EQ(control<QLabel>(*w, "Label1")->text(), "Tankrel");
    EXPECT_TRUE(control<QLabel>(*w, "Label1")->font().underline());
    EXPECT_EQ(control<QLabel>(*w, "Label1")->font().pixelSize(), 29);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->font().pixelSize(), 21);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->palette().color(QPalette::WindowText),
              QColor(0xFF, 0, 0));
    EXPECT_EQ(control<QLabel>(*w, "Label6")->palette().color(QPalette::WindowText),
              QColor(0, 0, 0x80));
    EXPECT_EQ(control<QLabel>(*w, "Label6")->palette().color(QPalette::Window),
              QColor(0x80, 0x80, 0x80));
    // Skipped at the end, so every check above has run and counts even when no suitable font is
    // installed.
    if (!QFontDatabase::hasFamily("Arial") && !QFontDatabase::hasFamily("Liberation Sans")) {
        GTEST_SKIP() << "caption widths not checked: neither Arial nor Liberation Sans is "
                        "installed (Debian package fonts-liberation)";
    }
    // When either font is installed, the labels must have picked one of them.
    EXPECT_TRUE(metricFont) << "caption font is " << family.toStdString();
}

TEST_F(WindowTest, ClientAreaAndSizeLimits) {
    auto w = start();
    EXPECT_EQ(w->windowTitle(), "Morvane");
    EXPECT_EQ(w->centralWidget()->size(), kClientMinSize);
    const int menu = control<QMenuBar>(*w, "MainMenu")->height();
    // The window's limits add the menu bar's height to the client area's limits.
    EXPECT_EQ(w->minimumSize(), kClientMinSize + QSize(0, menu));
    EXPECT_EQ(w->maximumSize(), kClientMaxSize + QSize(0, menu));
    // The largest window: 8 wider and 7 higher.
    w->resize(w->maximumSize() + QSize(50, 50));
    EXPECT_EQ(w->centralWidget()->size(), QSize(351, 520));
}

TEST_F(WindowTest, ResultFieldsAreReadOnlyAndReachedByTheMouseOnly) {
    auto w = start();
    for (QLineEdit* edit : twelveFields(*w)) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // Edit1, Edit2 and Edit9 are the only fields the user types into; the other nine show
        // results.
        const bool input = edit == control<QLineEdit>(*w, "Edit1") ||
                           edit == control<QLineEdit>(*w, "Edit2") ||
                           edit == control<QLineEdit>(*w, "Edit9");
        EXPECT_EQ(edit->isReadOnly(), !input);
        // Result fields can get focus only by a click, which keeps them out of the Tab order.
        EXPECT_EQ(edit->focusPolicy(), input ? Qt::StrongFocus : Qt::ClickFocus);
        EXPECT_EQ(edit->font().pixelSize(), 16);
        EXPECT_TRUE(edit->font().bold());
    }
    EXPECT_EQ(control<QLineEdit>(*w, "Edit3")->palette().color(QPalette::Text), QColor(0, 0, 0xFF));
    EXPECT_EQ(control<QLineEdit>(*w, "Edit3")->palette().color(QPalette::Base),
              QColor(0, 0xFF, 0xFF));
    EXPECT_EQ(control<QLineEdit>(*w, "Edit1")->palette().color(QPalette::Base),
              QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(control<QPushButton>(*w, "Button1")->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(control<QPushButton>(*w, "Button2")->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(control<QFrame>(*w, "Panel1")->focusPolicy(), Qt::NoFocus);
}

class FocusTest : public WindowTest {
protected:
    // Makes the window active; focusWidget names a widget only inside the active window.
    std::unique_ptr<TTankrelF> startActive() {
        auto w = start();
        QApplication::setActiveWindow(w.get());
        return w;
    }
    static QLineEdit* focusedEdit() {
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }
    static bool wholeTextSelected(const QLineEdit* edit) {
        // Empty text never counts as wholly selected, because an empty selection would match it.
        return !edit->text().isEmpty() && edit->selectedText() == edit->text();
    }
};

TEST_F(FocusTest, StartsInFuelFieldWithWholeTextSelected) {
    auto w = startActive();
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(*w, "Edit1"));
    EXPECT_EQ(control<QLineEdit>(*w, "Edit1")->text(), "0");
    EXPECT_TRUE(wholeTextSelected(control<QLineEdit>(*w, "Edit1")));
}

// Button1, Button2 and the result fields take focus only by click, so Tab visits just these four
// and wraps at either end.
TEST_F(FocusTest, TabCyclesTheFourTabStopsBothWays) {
    auto w = startActive();
    const struct {
        Qt::Key key;
        QWidget* next;
    } steps[] = {{Qt::Key_Tab, control<QLineEdit>(*w, "Edit2")},
                 {Qt::Key_Tab, control<QLineEdit>(*w, "Edit9")},
                 {Qt::Key_Tab, control<QPushButton>(*w, "Button3")},
                 {Qt::Key_Tab, control<QLineEdit>(*w, "Edit1")},
                 {Qt::Key_Backtab, control<QPushButton>(*w, "Button3")},
                 {Qt::Key_Backtab, control<QLineEdit>(*w, "Edit9")},
                 {Qt::Key_Backtab, control<QLineEdit>(*w, "Edit2")},
                 {Qt::Key_Backtab, control<QLineEdit>(*w, "Edit1")}};
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), step.next)
            << "focus on " << QApplication::focusWidget()->objectName().toStdString() << ", not "
            << step.next->objectName().toStdString();
    }
}

// Typed and pressed from the keyboard alone: Tab to the button, then Enter,
// the keypad's Enter or Space. Enter in an edit box presses nothing.
TEST_F(FocusTest, FocusedButtonIsPressedByEnterOrSpace) {
    // Each key gets a new window started from no file, so the count starts at 0 each time.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(QTest::toString(key));
        auto w = startActive();
        auto* odometer = control<QLineEdit>(*w, "Edit9");
        odometer->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(odometer, "35123");
        // Return in the odometer field must not trigger Button3.
        QTest::keyClick(odometer, Qt::Key_Return);
        EXPECT_EQ(w->logState().EntryCount, 0) << "Enter in an edit box pressed a button";
        QTest::keyClick(odometer, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control<QPushButton>(*w, "Button3"));
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(w->logState().EntryCount, 1);
        EXPECT_EQ(control<QPushButton>(*w, "Button3")->text(), "Enter");
        // Destroying the window may write the log, and the file is removed so the next start finds
        // none.
        w.reset();
        QFile::remove(figPath());
    }
}

TEST_F(FocusTest, KeyboardEntrySelectsWholeTextButAClickDoesNot) {
    auto w = startActive();
    control<QLineEdit>(*w, "Edit2")->setText("72.63");
    // A partial selection left in the field, which entering by Tab must replace with a selection
    // of the whole text.
    control<QLineEdit>(*w, "Edit2")->setSelection(1, 2);  // a partial selection left from before
    control<QLineEdit>(*w, "Edit9")->setText("35123");
    QTest::keyClick(control<QLineEdit>(*w, "Edit1"), Qt::Key_Tab);
    ASSERT_EQ(focusedEdit(), control<QLineEdit>(*w, "Edit2"));
    EXPECT_TRUE(wholeTextSelected(control<QLineEdit>(*w, "Edit2")));
    QTest::keyClick(control<QLineEdit>(*w, "Edit2"), Qt::Key_Tab);
    ASSERT_EQ(focusedEdit(), control<QLineEdit>(*w, "Edit9"));
    EXPECT_TRUE(wholeTextSelected(control<QLineEdit>(*w, "Edit9")));

    // A click at 10, 10 places the cursor and clears the selection, unlike entry by Tab.
    QTest::mouseClick(control<QLineEdit>(*w, "Edit2"), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(focusedEdit(), control<QLineEdit>(*w, "Edit2"));
    EXPECT_TRUE(control<QLineEdit>(*w, "Edit2")->selectedText().isEmpty());
    // A result field can be clicked into; its text stays unselected.
    QTest::mouseClick(control<QLineEdit>(*w, "Edit3"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(focusedEdit(), control<QLineEdit>(*w, "Edit3"));
    EXPECT_TRUE(control<QLineEdit>(*w, "Edit3")->selectedText().isEmpty());
}

// The bar holds the File menu and two bare commands; File holds only Exit, and no command has a
// keyboard shortcut.
TEST_F(WindowTest, MenuHasFileExitAndTwoCommandsOnTheBar) {
    auto w = start();
    const QList<QAction*> bar = control<QMenuBar>(*w, "MainMenu")->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0], control<QMenu>(*w, "File1")->menuAction());
    EXPECT_EQ(bar[0]->text(), "&File");
    EXPECT_EQ(bar[1], control<QAction>(*w, "Help1"));
    EXPECT_EQ(bar[1]->text(), "&Help");
    // Help is a plain action on the bar with no submenu.
    EXPECT_EQ(bar[1]->menu(), nullptr);
    EXPECT_EQ(bar[2], control<QAction>(*w, "MorvaneHomePage1"));
    EXPECT_EQ(bar[2]->text(), "&Morvane Home Page");
    EXPECT_EQ(bar[2]->menu(), nullptr);
    ASSERT_EQ(control<QMenu>(*w, "File1")->actions().size(), 1);
    EXPECT_EQ(control<QMenu>(*w, "File1")->actions()[0], control<QAction>(*w, "Exit1"));
    EXPECT_EQ(control<QAction>(*w, "Exit1")->text(), "&Exit");
    for (QAction* action : {control<QAction>(*w, "Exit1"), control<QAction>(*w, "Help1"),
                            control<QAction>(*w, "MorvaneHomePage1")})
        EXPECT_TRUE(action->shortcut().isEmpty());
}

TEST_F(WindowTest, HomePageCommandOpensTheAddressAndReportsNothing) {
    auto w = start();
    control<QAction>(*w, "MorvaneHomePage1")->trigger();
    // The fixture records opened addresses instead of opening them, and exactly one must be
    // opened.
    EXPECT_EQ(urls.opened, std::vector<std::string>{TANKREL_HOME_PAGE});
}

// Without a help window the command opens nothing: no other window, no box,
// and neither the log nor its file changes.
TEST_F(WindowTest, HelpWithoutHelpWindowDoesNothing) {
    writeFig(kThreeEntryLog);
    auto w = start();
    const QByteArray fileBefore = readFig();
    control<QAction>(*w, "Help1")->trigger();
    QStringList visible;
    // Collects every visible top-level window; the main window must be the only one.
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) visible << top->objectName();
    EXPECT_EQ(visible, QStringList{QStringLiteral("TankrelF")});
    EXPECT_EQ(boxes.shown, 0);
    EXPECT_EQ(w->logState().EntryCount, 3);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#3");
    EXPECT_EQ(readFig(), fileBefore);
}

}  // namespace
}  // namespace tankrel::test
