// The window at the resolutions users' screens have: every size scaled once, in device pixels.
// CTest runs this file's tests at 96, 120 and 144 pixels per inch (QT_FONT_DPI), where Qt's own
// scaling would be 1, 1.25 and 1.5.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <ostream>

#include "U_Quorvel.h"
#include "desktop.h"
#include "number_format.h"
#include "window_test_support.h"

inline void PrintTo(const QRectF& r, std::ostream* os) {
    *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}
inline void PrintTo(const QSizeF& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }

namespace quorvel {
namespace {

struct ScreenCase {
    int pixelsPerInch;
    QSize client;
    QRect memo1, image1, memo5, searchBtn;
    int formFont, memo1Font, statisticsFont;
};

// Worked out by hand from the design at 120 ppi, rounded once.
const ScreenCase Cases[] = {
    {96, {851, 562}, {26, 18, 531, 271}, {570, 51, 270, 385}, {26, 448, 372, 52},
     {16, 297, 228, 23}, 11, 14, 18},
    {120, {1064, 702}, {33, 22, 664, 339}, {712, 64, 337, 481}, {32, 560, 465, 65},
     {20, 371, 285, 29}, 14, 17, 23},
    {144, {1277, 842}, {40, 26, 797, 407}, {854, 77, 404, 577}, {38, 672, 558, 78},
     {24, 445, 342, 35}, 17, 20, 28},
};

class ScreenScale : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ratio = form.devicePixelRatioF();
        // The resolution the test was started for, not the one the window found: a run that lost
        // its setting must not pass as a run at 96 ppi.
        const int wanted = qEnvironmentVariableIsSet("QT_FONT_DPI")
                               ? qEnvironmentVariableIntValue("QT_FONT_DPI")
                               : 96;
        for (const ScreenCase& c : Cases)
            if (c.pixelsPerInch == wanted) screen = &c;
        ASSERT_NE(screen, nullptr) << "no case for a screen of " << wanted << " ppi";
        ASSERT_EQ(ScreenPixelsPerInch() * ratio, wanted) << "device pixels per inch";
    }

    // A control's rectangle in the window, in device pixels.
    QRectF deviceRect(const QWidget* control) const {
        const QRectF logical(control->mapTo(&form, QPoint(0, 0)), QSizeF(control->size()));
        return {logical.topLeft() * ratio, logical.size() * ratio};
    }

    TForm1 form;  // laid out for the screen
    double ratio = 1;
    const ScreenCase* screen = nullptr;
};

TEST_F(ScreenScale, ClientAreaControlsAndFontsAreScaledOnce) {
    EXPECT_EQ(QSizeF(form.size()) * ratio, QSizeF(screen->client));
    EXPECT_EQ(deviceRect(form.Memo1), QRectF(screen->memo1));
    EXPECT_EQ(deviceRect(form.Image1), QRectF(screen->image1));
    EXPECT_EQ(deviceRect(form.Memo5), QRectF(screen->memo5));
    EXPECT_EQ(deviceRect(form.SearchBtn), QRectF(screen->searchBtn));
    EXPECT_EQ(form.font().pixelSize() * ratio, screen->formFont);
    EXPECT_EQ(form.Memo1->font().pixelSize() * ratio, screen->memo1Font);
    EXPECT_EQ(form.Label3->font().pixelSize() * ratio, screen->statisticsFont);
}

// Whatever the resolution, every control lies inside the window, no two overlap, and each label's
// and button's text fits in it at its own font.
TEST_F(ScreenScale, ControlsStayInsideTheWindowApartAndTheirTextsFit) {
    const std::pair<const char*, QWidget*> controls[] = {
        {"SearchBtn", form.SearchBtn}, {"Memo1", form.Memo1}, {"Image1", form.Image1},
        {"Label1", form.Label1},       {"Label2", form.Label2}, {"Memo2", form.Memo2},
        {"Memo4", form.Memo4},         {"Memo5", form.Memo5}, {"Label3", form.Label3},
        {"StaticText1", form.StaticText1}};
    const QRectF window(QPointF(0, 0), QSizeF(form.size()) * ratio);
    for (const auto& [name, control] : controls) {
        const QRectF r = deviceRect(control);
        EXPECT_TRUE(window.contains(r)) << name << " at " << ::testing::PrintToString(r);
        for (const auto& [otherName, other] : controls) {
            if (other == control) continue;
            EXPECT_FALSE(r.intersects(deviceRect(other))) << name << " overlaps " << otherName;
        }
    }
    for (const auto& [name, label] : {std::pair<const char*, QWidget*>{"Label1", form.Label1},
                                      {"Label2", form.Label2}, {"Label3", form.Label3},
                                      {"StaticText1", form.StaticText1}, {"SearchBtn", form.SearchBtn}}) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(label)) text = l->text();
        if (auto* b = qobject_cast<QPushButton*>(label)) text = b->text();
        const QFontMetrics metrics(label->font());
        const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 10 * label->height()),
                                                  Qt::TextWordWrap, text);
        EXPECT_LE(needed.width(), label->width()) << name;
        EXPECT_LE(needed.height(), label->height()) << name;
    }
}

// A border pixel stands out from the window around the memo and from the memo's own background;
// a line that fell between device pixels is blended into one of them or gone.
bool IsBorderPixel(QRgb pixel, const QColor& outside, const QColor& inside) {
    const int grey = qGray(pixel);
    return std::abs(grey - qGray(outside.rgb())) > 16 && std::abs(grey - qGray(inside.rgb())) > 16;
}

TEST_F(ScreenScale, EveryMemoShowsItsWholeBorder) {
    const QImage shot = form.grab().toImage();
    const QColor outside = form.palette().color(QPalette::Window);
    for (const TMemo* memo : {form.Memo1, form.Memo2, form.Memo4, form.Memo5}) {
        const QRect r = deviceRect(memo).toRect();
        const QColor inside = memo->palette().color(QPalette::Base);
        struct Edge { const char* side; QPoint from, step; int length; };
        const Edge edges[] = {
            {"top", r.topLeft() + QPoint(2, 0), {1, 0}, r.width() - 4},
            {"bottom", r.bottomLeft() + QPoint(2, 0), {1, 0}, r.width() - 4},
            {"left", r.topLeft() + QPoint(0, 2), {0, 1}, r.height() - 4},
            {"right", r.topRight() + QPoint(0, 2), {0, 1}, r.height() - 4},
        };
        for (const Edge& edge : edges) {
            int missing = 0;
            for (int i = 0; i < edge.length; ++i)
                if (!IsBorderPixel(shot.pixel(edge.from + i * edge.step), outside, inside)) ++missing;
            EXPECT_EQ(missing, 0) << ToUtf8(memo->objectName()) << ", " << edge.side << " edge";
        }
    }
}

// The statistics of a 26-blank template: a 52-digit count and a long run.
TEST_F(ScreenScale, ALongStatisticsLineWrapsInsideTheWindow) {
    const std::string text = StatisticsText(StepTally::Huge(6.1234567e51L), 98765.4, NumberFormat{});
    ASSERT_GT(text.size(), 100u);
    form.SetStatistics(text);
    const QLabel& label = *form.Label3;
    const QRect room = form.Panel1->contentsRect();
    EXPECT_TRUE(room.contains(label.geometry())) << "inside the window, above the footer";
    EXPECT_FALSE(label.geometry().intersects(form.Memo5->geometry()));
    const QFontMetrics metrics = label.fontMetrics();
    const QRect needed = metrics.boundingRect(QRect(0, 0, label.width(), 10 * label.height()),
                                              Qt::TextWordWrap, label.text());
    const int lines = static_cast<int>(std::lround(double(needed.height()) / metrics.lineSpacing()));
    EXPECT_GE(lines, 2) << "it did wrap";
    EXPECT_LE(needed.width(), label.width()) << "no line is cut off at the side";
    // From the top of the first line's letters to the bottom of the last line's.
    EXPECT_LE(metrics.height() + (lines - 1) * metrics.lineSpacing(), label.height())
        << "no line is cut off";
    EXPECT_EQ(form.StaticText1->geometry().top(), room.bottom() + 1 + form.Panel1->frameWidth());

    form.SetStatistics("Statistics display here");
    EXPECT_EQ(label.pos(), QPoint(std::lround(32 * form.Scale()), std::lround(632 * form.Scale())));
    EXPECT_LT(label.height(), 2 * label.fontMetrics().height()) << "a short line stays one line";
}

}  // namespace
}  // namespace quorvel
