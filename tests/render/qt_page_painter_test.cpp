#include "render/qt_page_painter.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <utility>
#include <vector>

#include "render/svg_writer.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

// Fonts need a platform: the offscreen one, unless the caller chose another. The application
// lives until the process ends and is never destroyed: tearing it down from a static destructor,
// after Qt's own globals are gone, crashes.
class PaintedPage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qt_page_painter_test";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr) app = new QGuiApplication(argc, argv);
    }

    void SetUp() override {
        ProgramState state;
        InitialiseProgram(state);
        HeadlessHost host;
        page = RunCalculation(state, host);
        image = RenderResultPage(page);
        ASSERT_FALSE(image.isNull());
    }

    QColor At(int x, int y) const { return image.pixelColor(x, y); }

    static QGuiApplication* app;
    ResultPage page;
    QImage image;
};

QGuiApplication* PaintedPage::app = nullptr;

TEST_F(PaintedPage, ProbesOfTheStartupPage) {
    EXPECT_EQ(image.size(), QSize(1024, 768));
    // Background grey where nothing is drawn, also inside the wipe rectangles.
    EXPECT_EQ(At(5, 600), QColor(192, 192, 192));
    EXPECT_EQ(At(40, 450), QColor(192, 192, 192));
    // The rule under the tables: set up to, not including, its end point.
    EXPECT_EQ(At(500, 164), QColor(0, 0, 0));
    EXPECT_EQ(At(993, 164), QColor(0, 0, 0));
    EXPECT_EQ(At(994, 164), QColor(192, 192, 192));
    // The beam axis left of the beam.
    EXPECT_EQ(At(80, 437), QColor(0, 0, 0));
    // White behind an opaque value: the frequency text starts with blanks.
    EXPECT_EQ(At(271, 172), QColor(255, 255, 255));
    // The last mode curve is drawn over everything: every segment's start pixel is dark green.
    int greenStarts = 0;
    for (const PagePrimitive& op : page.ops) {
        const auto* line = std::get_if<PageLine>(&op);
        if (line == nullptr || line->color != Rgb{0, 128, 0}) continue;
        EXPECT_EQ(At(line->x1, line->y1), QColor(0, 128, 0)) << line->x1 << "," << line->y1;
        ++greenStarts;
    }
    EXPECT_EQ(greenStarts, 400);
    // Mode 1's trough at the middle of the beam lies 57 pixels below the axis, in blue.
    EXPECT_EQ(At(527, 437 + 57), QColor(0, 0, 255));
}

TEST_F(PaintedPage, SvgHoldsEveryPrimitive) {
    const std::string svg = WriteSvg(page);
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    int lines = 0, rects = 0, texts = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"line") ++lines;
        if (xml.name() == u"rect") ++rects;
        if (xml.name() == u"text") ++texts;
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    int pageLines = 0, pageRects = 0, pageTexts = 0, opaqueTexts = 0;
    for (const PagePrimitive& op : page.ops) {
        if (std::holds_alternative<PageLine>(op)) ++pageLines;
        if (std::holds_alternative<PageRect>(op)) ++pageRects;
        if (const auto* t = std::get_if<PageText>(&op)) {
            ++pageTexts;
            if (t->opaque) ++opaqueTexts;
        }
    }
    EXPECT_EQ(lines, pageLines);
    EXPECT_EQ(rects, 1 + pageRects + opaqueTexts);  // background, rectangles, white cells
    EXPECT_EQ(texts, pageTexts);
    EXPECT_NE(svg.find("Flächenmoment"), std::string::npos);
}

// The number of pieces, 8-connected, that the pixels of exactly `color` form.
int Pieces(const QImage& image, QColor color) {
    const int w = image.width(), h = image.height();
    std::vector<int> label(static_cast<std::size_t>(w) * h, 0);
    const QRgb wanted = color.rgb();
    int pieces = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (image.pixel(x, y) != wanted || label[static_cast<std::size_t>(y) * w + x]) continue;
            ++pieces;
            stack.assign(1, {x, y});
            label[static_cast<std::size_t>(y) * w + x] = pieces;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        auto& l = label[static_cast<std::size_t>(ny) * w + nx];
                        if (l || image.pixel(nx, ny) != wanted) continue;
                        l = pieces;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
        }
    }
    return pieces;
}

// Each mode curve alone, painted at the window's "fit to window" factors: one unbroken line at
// every scale, as at scale 1. The curves are 400 short segments, many of them level, whose
// shortened ends broke the curve into dashes once a page pixel spanned several device pixels.
TEST_F(PaintedPage, ModeCurvesStayConnectedAtEveryScale) {
    for (const Rgb color : {Rgb{0, 0, 255}, Rgb{255, 0, 0}, Rgb{0, 128, 0}}) {
        ResultPage curve = page;
        curve.ops.clear();
        for (const PagePrimitive& op : page.ops) {
            const auto* line = std::get_if<PageLine>(&op);
            if (line != nullptr && line->color == color) curve.ops.push_back(op);
        }
        ASSERT_EQ(curve.ops.size(), 400u);
        for (const double scale : {1.0, 1.1, 1.25, 1.5, 1.6, 1.875, 2.0, 2.5, 3.0}) {
            QImage scaled(static_cast<int>(1024 * scale), static_cast<int>(768 * scale),
                          QImage::Format_RGB32);
            scaled.fill(Qt::white);
            QPainter painter(&scaled);
            painter.scale(scale, scale);
            PaintResultPage(painter, curve);
            painter.end();
            EXPECT_EQ(Pieces(scaled, QColor(color.r, color.g, color.b)), 1)
                << "colour " << int(color.r) << "," << int(color.g) << "," << int(color.b)
                << " at scale " << scale;
        }
    }
}

// A page that asks for smoothing (a chart) gets it, the result page does not: a sloped line of
// the one leaves pixels between its colour and the background, that of the other none.
TEST_F(PaintedPage, SmoothedOnlyWhereThePageAsksForIt) {
    const auto blends = [](bool antialiased) {
        ResultPage sloped;
        sloped.width = 40;
        sloped.height = 40;
        sloped.antialiased = antialiased;
        sloped.ops.emplace_back(PageLine{2, 3, 37, 30, Rgb{0, 0, 255}});
        const QImage image = RenderResultPage(sloped);
        int blended = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c != QColor(0, 0, 255) && c != QColor(192, 192, 192)) ++blended;
            }
        }
        return blended;
    };
    EXPECT_EQ(blends(false), 0);
    EXPECT_GT(blends(true), 20);
}

TEST(SvgWriter, EscapesMarkupInTexts) {
    ResultPage page;
    page.width = 10;
    page.height = 10;
    page.fontHeightPx = 12;
    page.ops.emplace_back(PageText{1, 2, "a<b & \"c\">", Rgb{}, true});
    const std::string svg = WriteSvg(page);
    EXPECT_NE(svg.find("a&lt;b &amp; &quot;c&quot;&gt;"), std::string::npos);
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError());
}

// On the extended page the mode curves stay below the line above the sketch: no pixel of a curve
// within the text cell of the critical-speed line as the painter lays the page font out. The
// start-up shaft's first mode has its highest point under the line's middle.
TEST_F(PaintedPage, ExtendedCurvesStayBelowTheLineAboveTheSketch) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form.m_modelOptions.subdivision = 2;
    state->form.m_speedOptions.operatingFromText = "1000";
    state->form.m_speedOptions.operatingToText = "2000";
    HeadlessHost host;
    const ResultPage extended = RunCalculation(*state, host);
    ASSERT_TRUE(state->extended.inUse);
    const PageText* line = nullptr;
    for (const PagePrimitive& op : extended.ops) {
        const auto* t = std::get_if<PageText>(&op);
        if (t != nullptr && t->text.find("Mindestabstand") != std::string::npos) line = t;
    }
    ASSERT_NE(line, nullptr);
    QFont font(QString::fromStdString(extended.fontFamily));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(extended.fontHeightPx);
    const QFontMetrics metrics(font);
    const QString text = QString::fromStdString(line->text);
    const QImage painted = RenderResultPage(extended);
    int curvePixels = 0;
    for (int y = line->y; y < line->y + metrics.height(); ++y) {
        for (int x = line->x; x < line->x + metrics.horizontalAdvance(text); ++x) {
            const QColor c = painted.pixelColor(x, y);
            if (c == QColor(0, 0, 255) || c == QColor(255, 0, 0) || c == QColor(0, 128, 0))
                ++curvePixels;
        }
    }
    EXPECT_EQ(curvePixels, 0) << "text cell " << line->y << " to " << line->y + metrics.height();
}

}  // namespace
}  // namespace torvanel
