// The desktop layer: message box, busy pointer, pending events, number settings, clock, browser.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>

#include <optional>

#include "desktop.h"
#include "message_box.h"
#include "window_test_support.h"

namespace quorvel {
namespace {

// Calls the functions that stand between the program and Qt, then checks Qt's own state: the open
// QMessageBox, the override cursor, the default locale, the handler for web addresses. Most box
// tests share ShowAndClose, which installs an answerer, shows a box and hands back a BoxSeen
// snapshot to judge once the box is gone. Style, locale and URL handler belong to the whole
// process, so a test that changes one puts it back before it ends.
TEST(ApplicationTitle, IsTheProgramFileBaseNameCapitalised) {
    EXPECT_EQ(TitleFromProgramFile("/usr/bin/quorvel"), "Quorvel");
    EXPECT_EQ(TitleFromProgramFile("C:/Programs/QUORVEL.EXE"), "Quorvel");
    // Only the last extension is dropped and only the first letter raised: "my.tool.bin" loses
    // ".bin" and keeps its inner dot.
    EXPECT_EQ(TitleFromProgramFile("./my.tool.bin"), "My.tool");
    EXPECT_EQ(TitleFromProgramFile(""), "");
}

// What the box looked like while it was open, copied because it is judged after ShowMessage
// returns. Several defaults are values the tests reject (an icon, no buttons, not modal), so an
// answerer that never ran cannot pass.
struct BoxSeen {
    std::string text, title;
    QMessageBox::Icon icon = QMessageBox::Information;
    int buttons = 0;
    bool modal = false;
    QPoint centre, screenCentre;
    bool closedByKey = false;
    bool buttonHasIcon = true;
    QFont font;
};

// Opens a real box, looks at it from inside its modal loop, and closes it with `key`.
BoxSeen ShowAndClose(Qt::Key key, const QFont& font = QApplication::font()) {
    BoxSeen seen;
    SetMessageBoxAnswerer([&](QMessageBox& box) {
        seen.text = ToUtf8(box.text());
        seen.title = ToUtf8(box.windowTitle());
        seen.icon = box.icon();
        seen.buttons = static_cast<int>(box.buttons().size());
        seen.buttonHasIcon = !box.buttons().empty() && !box.buttons().front()->icon().isNull();
        seen.font = box.font();
        seen.modal = QGuiApplication::modalWindow() != nullptr &&
                     box.windowModality() == Qt::ApplicationModal;
        seen.centre = box.frameGeometry().center();
        seen.screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Sent last, since it closes the box. Looking at visibility straight afterwards shows that
        // the key closed it, not the closing that follows when an answerer leaves the box open.
        QTest::keyClick(&box, key);
        seen.closedByKey = !box.isVisible();
    });
    ShowMessage("2 solution(s) found", font);
    // The answerer above refers to this call's `seen` and `key`, so it must not stay installed
    // after the return.
    testing::RefuseUnexpectedBoxes();
    return seen;
}

TEST(MessageBox, HasOneOkButtonNoIconAndTheApplicationTitle) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        const BoxSeen seen = ShowAndClose(key);
        EXPECT_EQ(seen.text, "2 solution(s) found");
        EXPECT_EQ(seen.title, ApplicationTitle());
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen.buttons, 1);
        EXPECT_FALSE(seen.buttonHasIcon);
        EXPECT_TRUE(seen.modal);
        EXPECT_TRUE(seen.closedByKey) << "key " << key;
        // The sum of the horizontal and vertical distance: 2 and 2 pixels off still pass, 3 and 2
        // do not.
        EXPECT_LE((seen.centre - seen.screenCentre).manhattanLength(), 4);
    }
}

// Some desktops' styles put an icon on every standard dialog button (a green tick on OK).
class ButtonIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

TEST(MessageBox, OkCarriesNoIconWhereTheStyleGivesButtonsIcons) {
    const QString styleName = QApplication::style()->name();
    // The application takes ownership of the new style and deletes the old one, so the name was
    // read first and the style is later created afresh from it.
    QApplication::setStyle(new ButtonIconStyle(QStyleFactory::create(styleName)));
    const BoxSeen seen = ShowAndClose(Qt::Key_Return);
    QApplication::setStyle(QStyleFactory::create(styleName));
    EXPECT_FALSE(seen.buttonHasIcon);
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
}

TEST(MessageBox, UsesTheFontItIsGiven) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(21);
    const BoxSeen seen = ShowAndClose(Qt::Key_Return, font);
    EXPECT_EQ(seen.font.family(), font.family());
    EXPECT_EQ(seen.font.pixelSize(), 21);
}

TEST(MessageBox, ABoxTheAnswererLeavesOpenStillCloses) {
    int seen = 0;
    // Counts and returns without touching the box; ShowMessage must still come back, or the test
    // would hang here.
    SetMessageBoxAnswerer([&](QMessageBox&) { ++seen; });
    ShowMessage("No solution found");
    testing::RefuseUnexpectedBoxes();
    EXPECT_EQ(seen, 1);
}

TEST(BusyPointer, IsOneOverrideForTheWholeProgram) {
    SetBusyPointer(true);
    // Qt keeps override cursors on a stack. If the second call pushed another one, the single
    // SetBusyPointer(false) below would leave a wait cursor behind.
    SetBusyPointer(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(BusyPointerShown());
    SetBusyPointer(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(BusyPointerShown());
}

TEST(PendingEvents, AreHandledWithoutWaiting) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ProcessPendingEvents();
    EXPECT_TRUE(ran);
    ProcessPendingEvents();  // nothing pending: returns at once
}

class NumberSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(NumberSettingsTest, SeparatorsComeFromTheLocale) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(UserNumberSeparators().thousands, ",");
    EXPECT_EQ(UserNumberSeparators().decimal, ".");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(UserNumberSeparators().thousands, ".");
    EXPECT_EQ(UserNumberSeparators().decimal, ",");
    QLocale noGrouping(QLocale::English, QLocale::UnitedStates);
    noGrouping.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(noGrouping);
    // The locale still has a comma as its separator, but the option to omit it wins.
    EXPECT_EQ(UserNumberSeparators().thousands, "");
}

TEST(Clock, ReadsTheLocalTimeInMilliseconds) {
    const double before = LocalClockSeconds();
    QTest::qWait(30);
    const double elapsed = LocalClockSeconds() - before;
    // Five milliseconds less than the wait, for timer tolerance; a clock that counted whole
    // seconds would mostly show no time passed.
    EXPECT_GE(elapsed, 0.025);
    EXPECT_LT(elapsed, 60.0);
    const double localOffset = QDateTime::currentDateTime().offsetFromUtc();
    // Local time less its offset from UTC is the Unix time: at UTC+1, 3600 seconds are taken off.
    EXPECT_NEAR(before - localOffset, QDateTime::currentSecsSinceEpoch(), 5.0);
}

TEST(WebAddress, IsHandedToTheDesktop) {
    testing::UrlRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    OpenWebAddress("https://quorvel.example.org/page");
    // Unset before `browser` goes out of scope, so that no later https address is sent to a
    // recorder that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_TRUE(browser.opened.has_value());
    EXPECT_EQ(browser.opened->toString(), QStringLiteral("https://quorvel.example.org/page"));
}

}  // namespace
}  // namespace quorvel

