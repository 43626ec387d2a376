#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "render/result_page.h"

class QDialog;
class QLayout;
class QPushButton;
class QTableView;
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

// A table of a chart dialog: whole rows selected one at a time, read-only, fixed row heights
// (quick for 100 000 rows), each column as wide as its header and the widest of the first
// thousand rows (Qt's default precision), so nothing is cut short; Tab moves on to the buttons,
// the arrow keys move within the table.
void SetUpChartTable(QTableView& table);

// The chart dialogs' layout: the settings, a status line, the chart over the table with the
// divider movable (3 : `tableStretch`), the commands left and "Schließen" right below. Enter in
// a field must not close the dialog, so no button is the default one; a button with the focus
// wears the default button's frame. Sized to `preferred` within nine tenths of the free area of
// the parent's screen (the frame is not known before the dialog is shown).
void LayOutChartDialog(QDialog& dialog, QLayout* settings, QWidget* status, QWidget* chart,
                       QWidget* table, int tableStretch, const QList<QPushButton*>& commands,
                       QPushButton* closeButton, QSize preferred);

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
