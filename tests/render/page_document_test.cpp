#include "render/page_document.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include "render/qt_page_painter.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

// Fonts need a platform; the application is made once and never destroyed (see
// qt_page_painter_test.cpp for why).
class PageDocument : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "page_document_test";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
    }

    void SetUp() override {
        ProgramState state;
        InitialiseProgram(state);
        HeadlessHost host;
        page = RunCalculation(state, host);
    }

    // `size` filled white, then the fitted page painted into `area`.
    QImage Fitted(QSize size, const QRectF& area) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintResultPageFitted(painter, page, area);
        return image;
    }

    ResultPage page;
};

const QColor white(255, 255, 255);
const QColor grey(192, 192, 192);
const QColor black(0, 0, 0);

// At scale 1 the fitted page is the page: the same pixels as the raster painter's image.
TEST_F(PageDocument, FittedAtItsOwnSizeIsThePage) {
    const QImage reference = RenderResultPage(page);
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(Fitted(QSize(1024, 768), QRectF(0, 0, 1024, 768)), reference);
}

TEST_F(PageDocument, FittedKeepsTheAspectRatioAndCentres) {
    // Twice as wide as the page's shape: scale 1, centred with 512 pixels on either side.
    const QImage wide = Fitted(QSize(2048, 768), QRectF(0, 0, 2048, 768));
    EXPECT_EQ(wide.pixelColor(511, 600), white);
    EXPECT_EQ(wide.pixelColor(512, 600), grey);
    EXPECT_EQ(wide.pixelColor(512 + 1023, 600), grey);
    EXPECT_EQ(wide.pixelColor(512 + 1024, 600), white);
    EXPECT_EQ(wide.pixelColor(512 + 500, 164), black);  // the rule under the tables

    // Scaled by 2 into an area that does not start at the origin: the rule lies at twice its
    // height, still one pixel wide (cosmetic pens), inside the area's frame.
    const QImage big = Fitted(QSize(2148, 1636), QRectF(50, 50, 2048, 1536));
    EXPECT_EQ(big.pixelColor(49, 800), white);
    EXPECT_EQ(big.pixelColor(50, 800), grey);
    EXPECT_EQ(big.pixelColor(50 + 2047, 50 + 1535), grey);
    EXPECT_EQ(big.pixelColor(50 + 2048, 50 + 1535), white);
    EXPECT_EQ(big.pixelColor(50 + 1000, 50 + 328), black);
    EXPECT_NE(big.pixelColor(50 + 1000, 50 + 327), black);
    EXPECT_NE(big.pixelColor(50 + 1000, 50 + 329), black);

    // Taller than the page's shape: the width decides, centred vertically.
    const QImage tall = Fitted(QSize(512, 1000), QRectF(0, 0, 512, 1000));
    EXPECT_EQ(tall.pixelColor(5, 500 - 192 - 1), white);
    EXPECT_EQ(tall.pixelColor(5, 500 - 192 + 1), grey);
    EXPECT_EQ(tall.pixelColor(5, 500 + 192 + 1), white);
}

TEST_F(PageDocument, FittedLeavesThePainterAsItFoundItAndSkipsWhatHasNoSize) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(3, 4);
    painter.setPen(QPen(Qt::magenta, 3));
    const QTransform before = painter.transform();
    PaintResultPageFitted(painter, page, QRectF(0, 0, 90, 90));
    EXPECT_EQ(painter.transform(), before);
    EXPECT_EQ(painter.pen(), QPen(Qt::magenta, 3));

    QImage untouched(100, 100, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    QPainter second(&untouched);
    PaintResultPageFitted(second, page, QRectF(10, 10, 0, 50));
    PaintResultPageFitted(second, ResultPage{}, QRectF(0, 0, 100, 100));
    second.end();
    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(untouched, blank);
}

// One page of the result page's size at 96 dpi, drawn with vectors and text: no picture
// inside. (Its texts are checked through the report tool with pdftotext.)
TEST_F(PageDocument, PdfIsOneVectorPageOfThePagesSize) {
    const QByteArray pdf = ResultPagePdf(page);
    ASSERT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(20).toStdString();
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 1);
    EXPECT_EQ(pdf.count("/Subtype /Image"), 0);
    EXPECT_GT(pdf.count("/FontFile2"), 0);  // the text is text, with its font embedded

    const QRegularExpression mediaBox(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
    const QRegularExpressionMatch match = mediaBox.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_NEAR(match.captured(1).toDouble(), 1024 * 0.75, 0.01);  // 768 pt = 270.9 mm
    EXPECT_NEAR(match.captured(2).toDouble(), 768 * 0.75, 0.01);   // 576 pt = 203.2 mm

    EXPECT_TRUE(ResultPagePdf(ResultPage{}).isEmpty());
}

}  // namespace
}  // namespace torvanel
