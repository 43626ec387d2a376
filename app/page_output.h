#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "render/result_page.h"
#include "run/calculation_run.h"

class QMimeData;
class QPrinter;

namespace torvanel {

enum class PageFormat { Png, Svg, Pdf };

// The export dialog's filters, PNG first.
QStringList PageExportFilters();

// The format a file asks for: its suffix if that is .png, .svg or .pdf (any case), otherwise
// the format of the filter chosen in the dialog.
PageFormat ChoosePageFormat(const QString& fileName, const QString& filter);

// The page as the report tool writes it: PNG of the raster painting, the SVG document, or a
// one-page vector PDF. Empty if the picture cannot be allocated.
QByteArray EncodePage(const ResultPage& page, PageFormat format);

// The page on the printer's printable area, scaled to fit with its aspect ratio kept, as lines
// and text. False if the printer cannot be opened.
bool PrintResultPage(QPrinter& printer, const ResultPage& page);

// The decimal separator of the clipboard's table text: the locale's comma where it writes one,
// otherwise the point. Files keep the point whatever the locale.
char ClipboardDecimalSeparator();

// What "Ergebnisse kopieren" puts on the clipboard: the result tables of `state` as
// tab-separated text, numbers with ClipboardDecimalSeparator, and `page` as an image.
std::unique_ptr<QMimeData> ResultsMimeData(const ProgramState& state, const ResultPage& page);

}  // namespace torvanel
