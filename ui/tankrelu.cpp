// SPDX-License-Identifier: MIT
#include "ui/tankrelu.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <exception>
#include <vector>

#include "display/displaytable.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/logplace.h"
#include "platform/windowplacement.h"
#include "storage/figfile.h"
#include "storage/fileerror.h"
#include "ui/messageboxes.h"
#include "ui/systemcolors.h"
#include "ui/tankrelhelpu.h"
#include "ui/windowstyle.h"

#ifndef TANKREL_HOME_PAGE
#error "TANKREL_HOME_PAGE must be defined by the build"
#endif

namespace tankrel {

namespace {

// The available areas (panels left out) of the current screens, the primary one first.
std::vector<ScreenRect> availableScreenAreas() {
    std::vector<ScreenRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        const QRect area = primary->availableGeometry();
        areas.push_back({area.left(), area.top(), area.width(), area.height()});
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary) continue;
        const QRect area = screen->availableGeometry();
        areas.push_back({area.left(), area.top(), area.width(), area.height()});
    }
    return areas;
}

// Screen readers announce a field by its accessible name: the captions' dot
// leaders and abbreviations make poor speech. The caption stays as it is and
// becomes the field's buddy, which gives the field its "labelled by" relation;
// no caption holds an "&", so the buddy adds no shortcut.
void labelField(QLabel* label, QLineEdit* edit, const QString& name,
                const QString& description = {}) {
    label->setBuddy(edit);
    edit->setAccessibleName(name);
    edit->setAccessibleDescription(description);
}

}  // namespace

TTankrelF::TTankrelF(const TankrelServices& services, QWidget* parent)
    : QMainWindow(parent), m_services(services) {
    setObjectName(QStringLiteral("TankrelF"));
    setWindowTitle(QStringLiteral("Morvane"));

    createMenu();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFont(windowFont());
    client->setAutoFillBackground(true);
    setColors(client, kWindowText, QPalette::WindowText, kAppWorkSpace, QPalette::Window);
    setCentralWidget(client);
    createInputs(client);
    createResults(client);
    createButtons(client);
    arrangeTabOrder();
    // The fields in the display table's order (its rows name them).
    m_displayEdits = {Edit1, Edit2, Edit9, Edit3,  Edit10, Edit4,
                      Edit6, Edit8, Edit7, Edit11, Edit12, Edit13};

    const QSize menuHeight(0, MainMenu->sizeHint().height());
    setMinimumSize(kClientMinSize + menuHeight);
    setMaximumSize(kClientMaxSize + menuHeight);
    resize(kClientMinSize + menuHeight);
    move(kDesignedLeft, kDesignedTop);

    guarded([this] { FormCreate(); });

    // The first tab stop takes the focus, its text selected, when the window
    // is first activated.
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

TTankrelF::~TTankrelF() = default;

void TTankrelF::setHelpWindow(TTankrelFhelp* help) { m_help = help; }

void TTankrelF::createMenu() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Kept in the window, so that the client area and the access keys are the same
    // on every desktop.
    MainMenu->setNativeMenuBar(false);
    setMenuBar(MainMenu);

    File1 = MainMenu->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    // The drop-down list itself; its items take their names from their captions.
    File1->setAccessibleName(QStringLiteral("File"));
    Exit1 = File1->addAction(QStringLiteral("&Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    // Commands on the menu bar itself, without a drop-down.
    Help1 = MainMenu->addAction(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    MorvaneHomePage1 = MainMenu->addAction(QStringLiteral("&Morvane Home Page"));
    MorvaneHomePage1->setObjectName(QStringLiteral("MorvaneHomePage1"));

    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });
    connect(MorvaneHomePage1, &QAction::triggered, this, [this] { MorvaneHomePage1Click(); });
}

void TTankrelF::createInputs(QWidget* client) {
    const QColor& text = kWindowText;
    const QColor& background = kAppWorkSpace;
    Label1 = makeLabel(client, "Label1", 57, 5, QStringLiteral("Tankrel"), arialBold(29, true),
                       text, background);
    Label9 = makeLabel(client, "Label9", 145, 43, QStringLiteral("#14"), arialBold(21), kRed,
                       background);
    // A named label has no other text for screen readers: the count goes in the
    // description, kept equal to the caption.
    Label9->setAccessibleName(QStringLiteral("Entry count"));
    Label9->setAccessibleDescription(Label9->text());

    const QFont font = arialBold(16);
    Label2 = makeLabel(client, "Label2", 24, 83, QStringLiteral("Fuel..................(Gallons)"),
                       font, text, background);
    Label4 = makeLabel(client, "Label4", 24, 115, QStringLiteral("Purchase........( Dollars)"),
                       font, text, background);
    Label12 = makeLabel(client, "Label12", 24, 146, QStringLiteral("Odometer........(  Miles  )"),
                        font, text, background);

    Edit1 = makeEdit(client, "Edit1", 199, 78, QStringLiteral("18.72"));
    Edit2 = makeEdit(client, "Edit2", 199, 110, QStringLiteral("72.63"));
    Edit9 = makeEdit(client, "Edit9", 199, 141, QStringLiteral("35123"));
    for (QLineEdit* edit : {Edit1, Edit2, Edit9}) {
        edit->setFocusPolicy(Qt::StrongFocus);
        setColors(edit, text, QPalette::Text, kWhite, QPalette::Base);
    }
    labelField(Label2, Edit1, QStringLiteral("Fuel volume (gallons)"),
               QStringLiteral("Fuel bought at this fill-up"));
    labelField(Label4, Edit2, QStringLiteral("Purchase cost (dollars)"),
               QStringLiteral("Price paid for this fill-up"));
    labelField(Label12, Edit9, QStringLiteral("Odometer reading (miles)"),
               QStringLiteral("Reading at this fill-up; at Setup, the starting reading"));
}

void TTankrelF::createResults(QWidget* client) {
    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(13, 182, 316, 278);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    setColors(Panel1, kNavy, QPalette::WindowText, kGray, QPalette::Window);
    Panel1->setFocusPolicy(Qt::NoFocus);

    const QFont font = arialBold(16);
    auto label = [&](const char* name, int left, int top, const char* caption) {
        return makeLabel(Panel1, name, left, top, QString::fromLatin1(caption), font, kNavy, kGray);
    };
    Label6 = label("Label6", 15, 11, "Current...........(   MPG  )");
    Label10 = label("Label10", 15, 40, "Average..........(   MPG  )");
    Label7 = label("Label7", 15, 69, "Last Fill...........(  Days  )");
    Label3 = label("Label3", 14, 99, "Total Fuel.......(Gallons)");
    Label8 = label("Label8", 14, 127, "Total Cost ......(Dollars)");
    Label5 = label("Label5", 14, 157, "Total Distance( Miles  )");
    Label11 = label("Label11", 15, 187, "Average.........($/Gallon)");
    Label13 = label("Label13", 15, 217, "Average.........(  $/Day  )");
    Label14 = label("Label14", 15, 247, "Estimated......( $/Year  )");

    Edit3 = makeResultEdit(Panel1, "Edit3", 187, 5, QStringLiteral("23.5"));
    Edit10 = makeResultEdit(Panel1, "Edit10", 187, 34, QStringLiteral("22.9"));
    Edit4 = makeResultEdit(Panel1, "Edit4", 187, 64, QStringLiteral("6"));
    Edit6 = makeResultEdit(Panel1, "Edit6", 187, 93, QStringLiteral("255.6"));
    Edit8 = makeResultEdit(Panel1, "Edit8", 187, 122, QStringLiteral("958.50"));
    Edit7 = makeResultEdit(Panel1, "Edit7", 187, 151, QStringLiteral("5953"));
    Edit11 = makeResultEdit(Panel1, "Edit11", 187, 182, QStringLiteral("3.75"));
    Edit12 = makeResultEdit(Panel1, "Edit12", 187, 211, QStringLiteral("11.41"));
    Edit13 = makeResultEdit(Panel1, "Edit13", 187, 241, QStringLiteral("4165"));

    labelField(Label6, Edit3, QStringLiteral("Current MPG"),
               QStringLiteral("Miles per gallon of the latest fill-up"));
    labelField(Label10, Edit10, QStringLiteral("Average MPG"),
               QStringLiteral("Miles per gallon since Setup"));
    labelField(Label7, Edit4, QStringLiteral("Days since last fill"));
    labelField(Label3, Edit6, QStringLiteral("Total fuel (gallons)"));
    labelField(Label8, Edit8, QStringLiteral("Total cost (dollars)"));
    labelField(Label5, Edit7, QStringLiteral("Total distance (miles)"));
    labelField(Label11, Edit11, QStringLiteral("Average cost per gallon"),
               QStringLiteral("Dollars per gallon"));
    labelField(Label13, Edit12, QStringLiteral("Average cost per day"),
               QStringLiteral("Dollars per day since Setup"));
    labelField(Label14, Edit13, QStringLiteral("Estimated cost per year"),
               QStringLiteral("Dollars per year, projected from the cost per day"));
}

void TTankrelF::createButtons(QWidget* client) {
    // Reset and Undo are reached by the mouse only; Setup/Enter is a tab stop.
    // The buttons get no accessible names of their own: Qt names them by their
    // captions, so Button3 is announced as "Setup" or "Enter" as it reads.
    Button3 = makeButton(client, "Button3", 225, 472, QStringLiteral("Setup"), Qt::StrongFocus);
    Button1 = makeButton(client, "Button1", 44, 473, QStringLiteral("Reset"), Qt::ClickFocus);
    Button2 = makeButton(client, "Button2", 134, 473, QStringLiteral("Undo"), Qt::ClickFocus);

    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// Tab and Shift+Tab cycle Edit1, Edit2, Edit9, Button3; nothing else takes Tab focus.
void TTankrelF::arrangeTabOrder() {
    QWidget::setTabOrder(Edit1, Edit2);
    QWidget::setTabOrder(Edit2, Edit9);
    QWidget::setTabOrder(Edit9, Button3);
}

bool TTankrelF::guarded(const std::function<void()>& handler) noexcept {
    QString message;
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        message = QString::fromStdString(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    try {
        m_services.boxes.errorBox(m_services.applicationTitle, errorBoxText(message));
    } catch (...) {
        // Nothing more can be reported; the event loop must go on.
    }
    return false;
}

void TTankrelF::FormCreate() {
    readcfg();
    // Screen position of the outer frame, applied as read unless it would
    // leave the title bar out of reach on every screen.
    const WindowPoint place =
        windowPosition({m_state.SavedLeft, m_state.SavedTop}, frameGeometry().width(),
                       availableScreenAreas(), {kDesignedLeft, kDesignedTop});
    move(place.left, place.top);
    UpdateDisplay();
}

void TTankrelF::FormShow() { readcfg(); }

void TTankrelF::FormClose() { writecfg(); }

void TTankrelF::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window system's own show events (a restore from minimised) are not
    // the window becoming visible.
    if (!event->spontaneous()) guarded([this] { FormShow(); });
}

void TTankrelF::closeEvent(QCloseEvent* event) {
    // A failed write keeps the window open; a later close tries again.
    if (guarded([this] { FormClose(); }))
        event->accept();
    else
        event->ignore();
}

void TTankrelF::Exit1Click() { close(); }

void TTankrelF::Help1Click() {
    guarded([this] {
        if (!m_help) return;
        // Brought to the front in every case, so out of the minimised state too.
        m_help->setWindowState(m_help->windowState() & ~Qt::WindowMinimized);
        m_help->show();
        m_help->raise();
        m_help->activateWindow();
    });
}

void TTankrelF::MorvaneHomePage1Click() {
    guarded([this] { m_services.urlOpener.open(TANKREL_HOME_PAGE); });
}

void TTankrelF::Button1Click() {
    guarded([this] { resetLog(m_state, *this); });
}

void TTankrelF::Button2Click() {
    guarded([this] { undoLastEntry(m_state, *this); });
}

void TTankrelF::Button3Click() {
    guarded([this] { setupOrEnter(m_state, *this); });
}

QLineEdit* TTankrelF::inputEdit(InputField field) const {
    switch (field) {
        case InputField::Fuel:
            return Edit1;
        case InputField::Cost:
            return Edit2;
        case InputField::Odometer:
            return Edit9;
    }
    return Edit1;
}

std::string TTankrelF::fieldText(InputField field) {
    return inputEdit(field)->text().toStdString();
}

void TTankrelF::setFieldText(InputField field, const std::string& text) {
    inputEdit(field)->setText(QString::fromStdString(text));
}

void TTankrelF::selectFieldText(InputField field) { inputEdit(field)->selectAll(); }

void TTankrelF::warn(const std::string& message) {
    m_services.boxes.warning(QString::fromStdString(message));
}

bool TTankrelF::askYesNo(const std::string& message) {
    return m_services.boxes.yesNo(QString::fromStdString(message));
}

bool TTankrelF::askYesCancel(const std::string& message) {
    return m_services.boxes.yesCancel(QString::fromStdString(message));
}

void TTankrelF::beep() { m_services.beeper.beep(); }

void TTankrelF::setButton3Caption(const std::string& caption) {
    Button3->setText(QString::fromStdString(caption));
}

void TTankrelF::UpdateDisplay() {
    Label9->setText(QString::fromStdString(entryCounterText(m_state)));
    Label9->adjustSize();
    Label9->setAccessibleDescription(Label9->text());
    if (m_state.EntryCount > 0) Button3->setText(QStringLiteral("Enter"));
    // Read at every refresh, so a changed regional setting shows at the next one.
    forEachDisplayText(m_state, m_services.decimalSymbol.decimalSymbol(),
                       [this](std::size_t row, const std::string& text) {
                           m_displayEdits[row]->setText(QString::fromStdString(text));
                       });
}

void TTankrelF::readcfg() { readFigFile(m_services.figPath, m_state, today()); }

void TTankrelF::writecfg() {
    if (!m_services.figFolder.empty())
        if (const int err = createPrivateFolder(m_services.figFolder))
            throw FileError::fromErrno(err);
    // The outer frame's screen position, as the window system reports it now.
    const QRect frame = frameGeometry();
    writeFigFile(m_services.figPath, m_state, frame.top(), frame.left());
}

double TTankrelF::today() { return m_services.clock.today(); }

}  // namespace tankrel
