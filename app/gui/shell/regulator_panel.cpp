#include "gui/shell/regulator_panel.h"

#include <QLabel>

#include "core/lang/text_encoding.h"

namespace norvi {
namespace {

struct FieldLayout {
    int controlId;
    const char* text;   // the field's caption until the first read-out
    int widthUnits;     // dialog units
};

constexpr FieldLayout kFields[kPanelFields] = {
    {1022, "mS/Div", 46}, {1025, "v", 30}, {1026, "v", 31}, {1027, "v", 30}, {1028, "v", 31},
    {1029, "v", 30},      {1030, "v", 31}, {1031, "v", 30}, {1032, "v", 31}, {1033, "  Trig", 79},
    {1034, "CH2-CH1", 51}, {1035, "Freq", 83},
};

// Dialog units of the panel's 8-point font: 4 horizontal units are 6 pixels, 8
// vertical units 13 pixels.
constexpr int pixelsAcross(int units) { return units * 6 / 4; }
constexpr int kPanelHeightUnits = 15;
constexpr int kPanelHeight = kPanelHeightUnits * 13 / 8;

}  // namespace

int panelControlId(int member) { return member >= 0 && member < kPanelFields ? kFields[member].controlId : 0; }

CRegulatorPanel::CRegulatorPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("138");
    int x = 0;
    for (int i = 0; i < kPanelFields; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kFields[i].text), this);
        label->setObjectName(QString::number(kFields[i].controlId));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        const int w = pixelsAcross(kFields[i].widthUnits);
        label->setGeometry(x, 1, w - 1, kPanelHeight - 2);
        x += w;
        fields_[size_t(i)] = label;
    }
    width_ = x;
    // Fields past the band's end are cut off, as a dialog in a band is.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CRegulatorPanel::sizeHint() const { return {width_, kPanelHeight}; }

QSize CRegulatorPanel::minimumSizeHint() const { return {0, kPanelHeight}; }

void CRegulatorPanel::UpdateData() {
    for (int i = 0; i < kPanelFields; ++i)
        fields_[size_t(i)]->setText(QString::fromStdString(textToUtf8(members[size_t(i)].c_str())));
}

QLabel* CRegulatorPanel::field(int controlId) const {
    for (int i = 0; i < kPanelFields; ++i)
        if (kFields[i].controlId == controlId) return fields_[size_t(i)];
    return nullptr;
}

}  // namespace norvi
