#pragma once

#include <QDialog>
#include <QString>

#include "rotor/disc.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace torvanel {

// A disc's value as the helper writes it into a field: six significant digits, a decimal point
// ("12.3457", "0.0123457", "1.5"), which the form reads back as that number.
QString DiscValueText(double value);

// "Scheibe": what a disc (an impeller, a gear, a pulley, a fan) puts on a node, from its outer
// and inner diameter and its width in mm in the design's material: mass, diametral and polar
// moment of inertia (thick-disc formulas), shown as the user types. OK hands them over for the
// chosen node; Cancel and Escape hand over nothing.
class DiscDialog : public QDialog {
    Q_OBJECT

public:
    // `densityKgPerM3` is the material's; `node` counts from 1, as the form numbers nodes.
    // `nodes`: the design's count of nodes, the highest node to choose.
    DiscDialog(double densityKgPerM3, int node, QWidget* parent = nullptr, int nodes = 11);

    // The node chosen (from 1) and the disc the fields describe; a zero disc while they describe
    // none (a bore not below the outer diameter, a text that is no number).
    int node() const;
    DiscInertia disc() const;

private:
    void OnFieldsEdited();

    double m_density;
    QSpinBox* m_nodeBox;
    QLineEdit* m_outerEdit;
    QLineEdit* m_boreEdit;
    QLineEdit* m_widthEdit;
    QLabel* m_resultLabel;
    QPushButton* m_okButton;
};

}  // namespace torvanel
