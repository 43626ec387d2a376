#include "render/qt_page_painter.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QXmlStreamReader>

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

}  // namespace
}  // namespace torvanel
