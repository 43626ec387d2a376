/*
 * Provides the common parts of the chart dialogs: table setup, layout, number reading and export.
 * An export runs from AskExportPath, which settles a name and its suffix, to WriteChartFile, which
 * picks the format by that suffix and builds the whole content in memory, and on to
 * WriteExportFile, which puts it on disk. The writing functions report failure as a text and
 * return an empty string on success.
 */
#include "app/chart_dialog_support.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/file_access.h"
#include "render/page_document.h"
#include "render/qt_page_painter.h"
#include "render/svg_writer.h"

namespace torvanel {

// Returns false throughout, so the button still handles its own focus event; the filter only adds
// the change of the default state.
bool FocusedButtonFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto* button = qobject_cast<QPushButton*>(watched)) {
            button->setDefault(event->type() == QEvent::FocusIn);
        }
    }
    return false;
}

void SetUpChartTable(QTableView& table) {
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 4);
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table.setTabKeyNavigation(false);
}

void LayOutChartDialog(QDialog& dialog, QLayout* settings, QWidget* status, QWidget* chart,
                       QWidget* table, int tableStretch, const QList<QPushButton*>& commands,
                       QPushButton* closeButton, QSize preferred) {
    auto* splitter = new QSplitter(Qt::Vertical, &dialog);
    splitter->addWidget(chart);
    splitter->addWidget(table);
    // Stretch factors are addressed by position, so they come after both widgets are added: 0 is
    // the chart, 1 the table.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, tableStretch);
    // Keeps the user from dragging the divider until the chart or the table disappears.
    splitter->setChildrenCollapsible(false);

    auto* focusFrame = new FocusedButtonFrame(&dialog);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : commands) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    for (QPushButton* b : commands + QList<QPushButton*>{closeButton}) {
        // Push buttons in a QDialog are auto-default from the start, and Enter in a field would
        // click one of them.
        b->setAutoDefault(false);
        b->installEventFilter(focusFrame);
    }

    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(settings);
    layout->addWidget(status);
    // The splitter alone has a stretch factor and takes the height gained when the dialog grows.
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    const QWidget* parent = dialog.parentWidget();
    if (const QScreen* s = parent != nullptr ? parent->screen() : dialog.screen()) {
        // Width and height are limited separately: 960 × 720 on a free area of 1000 × 700 becomes
        // 900 × 630. Without a screen the preferred size stands.
        preferred = preferred.boundedTo(s->availableGeometry().size() * 0.9);
    }
    dialog.resize(preferred);
}

std::optional<double> ReadTypedNumber(const QString& text) {
    QString t = text.trimmed();
    // "3,5" is read as 3.5. A text with both signs, such as "1.234,5", turns into "1.234.5" and is
    // refused, so grouped thousands are not accepted.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok) return std::nullopt;
    return value;
}

QString AskExportPath(QWidget* parent, const QString& caption, const QStringList& filters,
                      const QString& suggestedName) {
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectFile(suggestedName);
    // For "PNG-Bild (*.png)" the text after "*." is "png)", and dropping the last character leaves
    // "png". This relies on the filter ending with one pattern and a bracket.
    const auto suffixOfFilter = [&dialog](const QString& filter) {
        const qsizetype star = filter.indexOf(QLatin1String("*."));
        dialog.setDefaultSuffix(star < 0 ? QString() : filter.mid(star + 2).chopped(1));
    };
    // The signal connected below reports only later choices, so the first filter's suffix is set
    // by hand. The list must not be empty.
    suffixOfFilter(filters.front());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixOfFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString WriteExportFile(const QString& path, const QByteArray& bytes) {
    QString reason;
    if (WriteFileAtomically(path, bytes, reason)) return {};
    return QStringLiteral("„%1“ kann nicht geschrieben werden: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString WriteChartFile(const QString& path, const ResultPage& page) {
    // Only the part after the last point counts, in lower case, so "Welle.2.PNG" is written as
    // PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        const std::string svg = WriteSvg(page);
        return WriteExportFile(path, QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    }
    if (suffix == QLatin1String("png")) {
        // The image is encoded into a buffer first; if that fails, the target file has not been
        // touched.
        const QImage image = RenderResultPage(page);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&buffer, "PNG")) {
            return QStringLiteral("Das Bild kann nicht erzeugt werden.");
        }
        return WriteExportFile(path, bytes);
    }
    if (suffix == QLatin1String("pdf")) {
        const QByteArray bytes = ResultPagePdf(page);
        if (bytes.isEmpty()) return QStringLiteral("Das PDF kann nicht erzeugt werden.");
        return WriteExportFile(path, bytes);
    }
    // Any other suffix, or none, ends here with nothing written.
    return QString::fromUtf8("Der Dateiname muss auf .png, .svg oder .pdf enden.");
}

QStringList ChartExportFilters() {
    // Each suffix needs its branch in WriteChartFile, and the first entry gives the save dialog
    // its initial suffix.
    return {QStringLiteral("PNG-Bild (*.png)"), QStringLiteral("SVG-Grafik (*.svg)"),
            QStringLiteral("PDF-Dokument (*.pdf)")};
}

}  // namespace torvanel
