#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/result_page.h"

namespace torvanel {

// Client rectangle of the window a run draws on, as the platform reports it.
struct ClientRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Truncation toward zero through a 64-bit integer, keeping the low 32 bits; not-a-number and
// values beyond the 64-bit range give 0.
int ToPixel(double value);

enum class BkMode { Transparent, Opaque };

struct Pen {
    Rgb color;
};
struct Brush {
    Rgb color;
};

// The drawing state of one run: pens, brushes, text state, client size and page geometry,
// with the drawing operations of the result page. It records what each operation draws into
// `page`; it lives exactly one run and owns nothing beyond it.
class ResultCanvas {
public:
    // Drawing operations.
    void SelectPen(const Pen& pen) { m_pen = pen; }
    void SelectBrush(const Brush& brush) { m_brush = brush; }
    void SetBkMode(BkMode mode) { m_bkMode = mode; }
    void SetTextColor(Rgb color) { m_textColor = color; }
    void TextOut(int x, int y, std::string_view text);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);

    // Pens and brushes, solid, one pixel wide.
    Pen blackPen{{0, 0, 0}};
    Pen greyPen{{192, 192, 192}};
    Pen whitePen{{255, 255, 255}};
    Pen bluePen{{0, 0, 255}};
    Pen redPen{{255, 0, 0}};
    Pen greenPen{{0, 128, 0}};
    Pen darkGreyPen{{96, 96, 96}};  // the extended model's bores
    Brush greyBrush{{192, 192, 192}};
    Brush whiteBrush{{255, 255, 255}};

    // Real client size, read at the start of the run.
    int clientWidth = 0;
    int clientHeight = 0;

    // Page geometry, computed from the assumed page size, never from the real client size.
    int pageWidth = 1024;
    int pageHeight = 768;
    int sketchLeft = 0;
    int sketchUnit = 0;
    int sketchAxisY = 0;
    int sketchHalfHeight = 0;
    int sketchLength = 0;
    int sketchHeight = 0;

    ResultPage page;
    // Where in page.ops the frame's material line is, for the extended model to restate it.
    std::size_t materialLineOp = 0;

private:
    Pen m_pen;
    Brush m_brush;
    BkMode m_bkMode = BkMode::Transparent;
    Rgb m_textColor;
    int m_currentX = 0;
    int m_currentY = 0;
};

// Step 1: font, text state, pens, brushes, geometry, the three information lines and the two
// wipe rectangles.
void BeginResultPage(ResultCanvas& canvas, ClientRect client);

// Step 12: the four rules of the table area.
void DrawTableRules(ResultCanvas& canvas);

// Step 16: hands the recorded page over; the canvas is spent afterwards.
ResultPage EndResultPage(ResultCanvas& canvas);

// The page as its run would have drawn it on a client area of another size. Only the frame
// follows the client size (information lines along the bottom edge, wipe rectangles to the right
// edge), so the frame is drawn anew and every other operation stays exactly as it was: a resize
// needs no new run and leaves nothing of the old frame behind. The frame's texts stay as the run
// wrote them (the extended model restates the material). A page that does not begin with a
// frame (no run yet) is returned unchanged.
ResultPage FitPageToClient(ResultPage page, ClientRect client);

// The top of the page's bottom band (its highest text's y), or INT_MAX without one.
int BottomBandTop(const ResultPage& page);
// The page without its bottom band, for a surface whose controls cover it.
ResultPage WithoutBottomBand(ResultPage page);

}  // namespace torvanel
