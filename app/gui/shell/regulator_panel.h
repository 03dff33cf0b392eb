#pragma once
// The regulator panel: a one-line bar of twelve read-out fields in the tool bar area
// ("mS/Div", one "v" per channel, "  Trig", "CH2-CH1", "Freq"). The read-outs write the
// panel's text members and then copy all of them into the fields; nothing is read back.
// Each field's object name is its control id.

#include <QWidget>

#include <array>
#include <string>

class QLabel;

namespace norvi {

inline constexpr int kPanelFields = 12;

class CRegulatorPanel final : public QWidget {
    Q_OBJECT
public:
    explicit CRegulatorPanel(QWidget* parent = nullptr);

    /// The text members (byte strings), all empty at construction: 0 "mS/Div", 1..8 the
    /// channels' "v", 9 "  Trig", 10 "CH2-CH1", 11 "Freq".
    std::array<std::string, kPanelFields> members;
    /// Copies every member into its field.
    void UpdateData();
    /// The field of a control id (1022, 1025..1035), or nullptr.
    QLabel* field(int controlId) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    std::array<QLabel*, kPanelFields> fields_{};
    int width_ = 0;
};

/// Control id of panel member i.
int panelControlId(int member);

}  // namespace norvi
