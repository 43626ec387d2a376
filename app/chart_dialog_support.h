#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "render/result_page.h"

class QWidget;

namespace torvanel {

// What the chart dialogs (parameter study, Campbell diagram) share: their buttons' focus frame,
// their save dialog, their exports and the way they read a typed number.

// Gives a push button the default button's heavy frame while it has the focus, and takes it
// away with the focus, as the Windows convention shows the button that Enter and Space press.
// The style's own dotted focus line alone is barely visible on the grey face.
class FocusedButtonFrame : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A number as the user types it into a chart dialog: a decimal number with a point or a comma,
// blanks around it; nothing where it is none.
std::optional<double> ReadTypedNumber(const QString& text);

// A save dialog of Qt's own, not the platform's: it speaks the program's German and can be
// driven by the tests; the suffix follows the chosen filter where the name has none. Returns an
// empty name when the user cancels.
QString AskExportPath(QWidget* parent, const QString& caption, const QStringList& filters,
                      const QString& suggestedName);

// Writes `bytes` through the one output writer. Returns an empty string or the German reason,
// naming the file.
QString WriteExportFile(const QString& path, const QByteArray& bytes);

// A chart's page as PNG, SVG or PDF by the name's suffix, as the report tool writes it. Returns
// an empty string or the German reason.
QString WriteChartFile(const QString& path, const ResultPage& page);

// The filters of a chart export, PNG first.
QStringList ChartExportFilters();

}  // namespace torvanel
