// SPDX-License-Identifier: MIT
// What screen readers are given, read through Qt's accessibility interfaces:
// the fields' names and their labels, the counter, buttons and menu, the
// message boxes and the help text.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "tests/ui/uitestfixture.h"
#include "tests/ui/whenboxopens.h"
#include "ui/tankrelhelpu.h"

namespace tankrel::test {
namespace {

// Returns the interface Qt gives assistive tools for the object; the tests check its role, texts,
// state and relations instead of widget properties.
QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// A null interface gives an empty string, so a missing interface fails the comparison instead of
// crashing the test.
QString text(QAccessibleInterface* iface, QAccessible::Text which) {
    return iface ? iface->text(which) : QString();
}

// Every interface below `iface`, depth first, as a screen reader walks the tree.
void collect(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& out) {
    // Each child is appended before its own children, so a parent always comes before its subtree;
    // a null child is skipped along with everything below it.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child) continue;
        out.push_back(child);
        collect(child, out);
    }
}

// The root's own interface is not in the result, only what lies below it; a root with no interface
// gives an empty list.
std::vector<QAccessibleInterface*> descendants(QObject* root) {
    std::vector<QAccessibleInterface*> all;
    if (QAccessibleInterface* iface = accessible(root)) collect(iface, all);
    return all;
}

// Keeps the depth-first order, so two buttons in a box come back in the order the tree walk met
// them.
std::vector<QAccessibleInterface*> withRole(QObject* root, QAccessible::Role role) {
    std::vector<QAccessibleInterface*> found;
    for (QAccessibleInterface* iface : descendants(root))
        if (iface->role() == role) found.push_back(iface);
    return found;
}

// Matches the accessible name exactly; the tests expect one match to show that no other element in
// the window is announced under the same name.
std::vector<QObject*> objectsNamed(QObject* root, const QString& name) {
    std::vector<QObject*> found;
    for (QAccessibleInterface* iface : descendants(root))
        if (iface->text(QAccessible::Name) == name) found.push_back(iface->object());
    return found;
}

// relations() is asked for one kind of relation, and the bit test keeps only pairs whose flags
// include it; each match gives the related QObject, not its interface.
std::vector<QObject*> related(QAccessibleInterface* iface, QAccessible::Relation relation) {
    std::vector<QObject*> objects;
    for (const auto& [other, kind] : iface->relations(relation))
        if (kind & relation) objects.push_back(other->object());
    return objects;
}

// Each case gives the object names of an edit box and its caption label, the accessible name and
// description the edit must report, and whether it must be read-only.
struct FieldCase {
    const char* edit;
    const char* label;
    const char* name;
    const char* description;  // empty: none
    bool readOnly;
};

// Makes gtest print only the edit's object name when a case fails, not the raw bytes of the
// struct.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.edit; }

class FieldAccessibilityTest : public WindowTest,
                               public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldAccessibilityTest, NamedByItsMeaningAndLabelledByItsCaption) {
    const FieldCase& c = GetParam();
    auto w = start();
    auto* edit = w->findChild<QLineEdit*>(QString::fromLatin1(c.edit));
    auto* label = w->findChild<QLabel*>(QString::fromLatin1(c.label));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(label, nullptr);
    // The caption is read from the widget before any accessible checks, so the label's accessible
    // name is compared with what is actually shown.
    const QString caption = label->text();

    QAccessibleInterface* field = accessible(edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), c.name);
    EXPECT_EQ(field->text(QAccessible::Description), c.description);
    EXPECT_EQ(field->state().readOnly, c.readOnly);
    // The accessible value must follow the edit's current text, whatever the window put there at
    // start.
    EXPECT_EQ(field->text(QAccessible::Value), edit->text());

    // The caption labels the field, and the field is what the caption labels.
    EXPECT_EQ(label->buddy(), edit);
    // The field's Label relation must point to this label alone; no labeller, or a second one,
    // makes the vectors differ.
    EXPECT_EQ(related(field, QAccessible::Label), std::vector<QObject*>{label});
    // The reverse link: the label's Labelled relation must name this edit and nothing else.
    EXPECT_EQ(related(accessible(label), QAccessible::Labelled), std::vector<QObject*>{edit});
    // The caption itself is still read as it is shown.
    EXPECT_EQ(text(accessible(label), QAccessible::Name), caption);
    // With a buddy set, QLabel treats an & in its text as a mnemonic marker, so a shown caption
    // must contain none.
    EXPECT_FALSE(caption.contains(u'&')) << "a caption with & would make a shortcut";

    // Reached from the window under its name, and no other element shares it.
    EXPECT_EQ(objectsNamed(w.get(), QString::fromLatin1(c.name)), std::vector<QObject*>{edit});
}

// The three editable fields come first and are not read-only; the nine computed fields are. The
// last lambda names each test after its edit, so a failure reads as, for example,
// FieldAccessibilityTest/Edit9.
INSTANTIATE_TEST_SUITE_P(
    TwelveFields, FieldAccessibilityTest,
    ::testing::Values(
        FieldCase{"Edit1", "Label2", "Fuel volume (gallons)", "Fuel bought at this fill-up", false},
        FieldCase{"Edit2", "Label4", "Purchase cost (dollars)", "Price paid for this fill-up",
                  false},
        FieldCase{"Edit9", "Label12", "Odometer reading (miles)",
                  "Reading at this fill-up; at Setup, the starting reading", false},
        FieldCase{"Edit3", "Label6", "Current MPG", "Miles per gallon of the latest fill-up", true},
        FieldCase{"Edit10", "Label10", "Average MPG", "Miles per gallon since Setup", true},
        FieldCase{"Edit4", "Label7", "Days since last fill", "", true},
        FieldCase{"Edit6", "Label3", "Total fuel (gallons)", "", true},
        FieldCase{"Edit8", "Label8", "Total cost (dollars)", "", true},
        FieldCase{"Edit7", "Label5", "Total distance (miles)", "", true},
        FieldCase{"Edit11", "Label11", "Average cost per gallon", "Dollars per gallon", true},
        FieldCase{"Edit12", "Label13", "Average cost per day", "Dollars per day since Setup", true},
        FieldCase{"Edit13", "Label14", "Estimated cost per year",
                  "Dollars per year, projected from the cost per day", true}),
    [](const auto& info) { return std::string(info.param.edit); });

// The counter and Button3 change their captions; what is announced follows.
TEST_F(WindowTest, CounterAndSetupEnterButtonAreAnnouncedAsTheyRead) {
    auto w = start();
    QAccessibleInterface* counter = accessible(control<QLabel>(*w, "Label9"));
    QAccessibleInterface* button3 = accessible(control<QPushButton>(*w, "Button3"));
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(button3, nullptr);
    EXPECT_EQ(button3->role(), QAccessible::Button);

    // Each step runs an action, then checks both the widget text and what the accessibility layer
    // reports for it.
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* count;
        const char* button3;
    };
    // The steps share one window and run in order: Setup leaves the count at #1, so Reset has
    // something to clear and must bring back #0 and Setup.
    const Step steps[] = {
        {"start", [] {}, "#0", "Setup"},
        {"Setup",
         [&] {
             // Edit9, the field named as the odometer reading, needs a value before Setup; the
             // click then turns the button's caption to Enter.
             control<QLineEdit>(*w, "Edit9")->setText("35123");
             QTest::mouseClick(control<QPushButton>(*w, "Button3"), Qt::LeftButton);
         },
         "#1", "Enter"},
        {"Reset", [&] { QTest::mouseClick(control<QPushButton>(*w, "Button1"), Qt::LeftButton); },
         "#0", "Setup"},
    };
    // SCOPED_TRACE tags each failure with its step; a failed ASSERT leaves the test, so later
    // steps never run on a window in an unexpected state.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        ASSERT_EQ(control<QLabel>(*w, "Label9")->text(), step.count);
        // The counter's name stays fixed while its description follows the shown count, so both
        // are checked after every step.
        EXPECT_EQ(counter->text(QAccessible::Name), "Entry count");
        EXPECT_EQ(counter->text(QAccessible::Description), step.count);
        ASSERT_EQ(control<QPushButton>(*w, "Button3")->text(), step.button3);
        // The interface was fetched once before the loop, so this shows that the same interface
        // follows the caption as it changes.
        EXPECT_EQ(button3->text(QAccessible::Name), step.button3);
    }
    // Button1 and Button2 are checked once, after the loop, because no step changes their
    // captions.
    EXPECT_EQ(text(accessible(control<QPushButton>(*w, "Button1")), QAccessible::Name), "Reset");
    EXPECT_EQ(text(accessible(control<QPushButton>(*w, "Button2")), QAccessible::Name), "Undo");
}

TEST_F(WindowTest, CounterKeepsItsDesignTextForScreenReadersWhenTheLogIsDamaged) {
    // The third line of the log is not a number, so the error box is expected; the expectation is
    // set up before create(), the call that is meant to raise it.
    writeFig("10\r\n10\r\nabc\r\n");
    boxes.expectError(kTestTitle, "Invalid numeric input.");
    auto w = create();
    // Even with the log rejected, the counter shows #14 and its description reports that same
    // text.
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#14");
    EXPECT_EQ(text(accessible(control<QLabel>(*w, "Label9")), QAccessible::Description), "#14");
}

TEST_F(WindowTest, MenuCommandsAreNamedByTheirCaptionsWithoutAccessKeyMarks) {
    auto w = start();
    QAccessibleInterface* bar = accessible(control<QMenuBar>(*w, "MainMenu"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::MenuBar);
    // The bar's children in their expected order: File is reached through its menu's action, while
    // Help and the home page entry are actions placed on the bar directly.
    const struct {
        QObject* action;
        const char* name;
    } items[] = {{control<QMenu>(*w, "File1")->menuAction(), "File"},
                 {control<QAction>(*w, "Help1"), "Help"},
                 {control<QAction>(*w, "MorvaneHomePage1"), "Morvane Home Page"}};
    // An ASSERT, so the indexed loop below never reads beyond the bar's children.
    ASSERT_EQ(bar->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* item = bar->child(i);
        ASSERT_NE(item, nullptr);
        // Comparing objects shows each item is the window's own action, not just one with a
        // matching caption.
        EXPECT_EQ(item->object(), items[i].action);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        // The expected names hold no &, so an access-key mark left in an announced name fails
        // here.
        EXPECT_EQ(item->text(QAccessible::Name), items[i].name);
    }

    // File drops down a list named File, holding Exit.
    QAccessibleInterface* file = bar->child(0);
    ASSERT_EQ(file->childCount(), 1);
    // The popup list is the File item's single child and is announced under the item's name.
    QAccessibleInterface* list = file->child(0);
    EXPECT_EQ(list->role(), QAccessible::PopupMenu);
    EXPECT_EQ(list->text(QAccessible::Name), "File");
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->object(), control<QAction>(*w, "Exit1"));
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "Exit");
}

TEST(HelpAccessibility, MemoIsNamedInstructionsAndHoldsTheWholeText) {
    // Built on the stack without being shown; the memo's interface is queried straight through the
    // public Memo1 member.
    TTankrelFhelp help;
    QAccessibleInterface* memo = accessible(help.Memo1);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->role(), QAccessible::EditableText);
    EXPECT_EQ(memo->text(QAccessible::Name), "Instructions");
    EXPECT_TRUE(memo->state().readOnly);
    // The value must equal every help line joined by newlines with one trailing newline, so a
    // missing, extra or reordered line fails.
    EXPECT_EQ(memo->text(QAccessible::Value), helpLines().join('\n') + '\n');
    // Only the memo carries this name, so nothing else in the help window is announced as the
    // instructions.
    EXPECT_EQ(objectsNamed(&help, "Instructions"), std::vector<QObject*>{help.Memo1});
}

using tankrel::test::WhenBoxOpens;

// Each case has a test name, a function that opens a box with a given text, the expected title,
// icon name and button names, and the name of the default button.
struct BoxCase {
    const char* name;
    std::function<void(QtMessageBoxes&, const QString&)> open;
    const char* title;
    const char* icon;
    QStringList buttons;  // sorted
    const char* defaultButton;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoxAccessibilityTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxAccessibilityTest, AlertNamedByTitleWithItsTextIconAndButtons) {
    const BoxCase& c = GetParam();
    QtMessageBoxes boxes;
    // The box is opened with CRLF line ends and must show, and announce, plain LF.
    const QString shown = QStringLiteral("Invalid numeric input.\nSecond line");
    bool seen = false;
    // The callback inspects the open box; the Escape press at its end closes the box, so the open
    // call in the test body can return.
    WhenBoxOpens opener([&](QMessageBox& box) {
        seen = true;
        QAccessibleInterface* alert = accessible(&box);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
        EXPECT_EQ(alert->text(QAccessible::Name), c.title);
        EXPECT_EQ(alert->text(QAccessible::Value), shown);

        // The text is an element of the box, and the only one that says it.
        std::vector<QString> texts;
        // Exactly one static text may exist and it must hold the whole message, so a second
        // element repeating the text also fails.
        for (QAccessibleInterface* iface : withRole(&box, QAccessible::StaticText))
            texts.push_back(iface->text(QAccessible::Name));
        EXPECT_EQ(texts, std::vector<QString>{shown});

        std::vector<QString> pictures;
        // The icon is found through its Graphic role, and its accessible name must match the case,
        // for example Error for the error box.
        for (QAccessibleInterface* iface : withRole(&box, QAccessible::Graphic))
            pictures.push_back(iface->text(QAccessible::Name));
        EXPECT_EQ(pictures, std::vector<QString>{c.icon});

        QStringList buttons;
        QStringList defaults;
        // The buttons are read through their accessible state, and exactly one must report itself
        // as the default.
        for (QAccessibleInterface* iface : withRole(&box, QAccessible::Button)) {
            buttons << iface->text(QAccessible::Name);
            if (iface->state().defaultButton) defaults << iface->text(QAccessible::Name);
        }
        // Sorted because the tree order of the buttons is not relied on; each case lists its names
        // already sorted, for example {"No", "Yes"}.
        buttons.sort();
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(defaults, QStringList{c.defaultButton});
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    c.open(boxes, QStringLiteral("Invalid numeric input.\r\nSecond line"));
    // Shows the callback really ran; if no box had opened, none of the checks inside it would have
    // run.
    EXPECT_TRUE(seen);
}

// These adapters give each QtMessageBoxes call the shared open signature; the answers of yesNo and
// yesCancel are dropped because only the open box is checked.
void openWarning(QtMessageBoxes& boxes, const QString& text) { boxes.warning(text); }
void openYesNo(QtMessageBoxes& boxes, const QString& text) { boxes.yesNo(text); }
void openYesCancel(QtMessageBoxes& boxes, const QString& text) { boxes.yesCancel(text); }
void openError(QtMessageBoxes& boxes, const QString& text) { boxes.errorBox("Tankrel", text); }

// The announced names are Yes and No, while the widget texts in the message box tests are &Yes and
// &No, so the accessible names must leave out the mnemonic mark.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxAccessibilityTest,
    ::testing::Values(
        BoxCase{"Warning", openWarning, "Warning", "Warning", {"OK"}, "OK"},
        BoxCase{"YesNo", openYesNo, "Warning", "Warning", {"No", "Yes"}, "Yes"},
        BoxCase{"YesCancel", openYesCancel, "Warning", "Warning", {"Cancel", "Yes"}, "Yes"},
        BoxCase{"Error", openError, "Tankrel", "Error", {"OK"}, "OK"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tankrel::test
