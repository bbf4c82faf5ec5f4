#pragma once
// The settings dialog: zone on a vertical track bar, two switches, and starting with the desktop.

#include <QDialog>
#include <cstdint>

#include "platform/quarn_dialogy.h"
#include "platform/quarn_platform.h"
#include "settings/config.h"

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSlider;
class QStatusBar;

namespace quarn {

class TForm_Set : public Dialogy<QDialog> {
    Q_OBJECT
public:
    TForm_Set(QWidget* owner, const Services& services);

    // The zone the dialog edits: set before showing, read after OK.
    std::int32_t Zone = 0;

    QCheckBox* CheckBox_Machine = nullptr;
    QCheckBox* CheckBox_Bug = nullptr;
    // Whether the desktop starts Quarn at login; the caller sets it and acts on it after OK.
    QCheckBox* CheckBox_Autostart = nullptr;

    // The other controls, top to bottom.
    QFrame* Panel1 = nullptr;         // the zone heading
    QLabel* StaticText1 = nullptr;    // "&Time Zone:"
    QLabel* StaticText_TZ = nullptr;  // the chosen zone
    QFrame* Panel3 = nullptr;         // the track bar and its scale
    // Position is the negated zone: its top end, -12, stands for zone +12.
    QSlider* TrackBar_TZ = nullptr;
    QLabel* StaticText2 = nullptr;   // scale: "GMT +12"
    QLabel* StaticText3 = nullptr;   // scale: "0 (GMT, a.k.a. UTC)"
    QLabel* StaticText4 = nullptr;   // scale: "GMT -12"
    QFrame* Panel2 = nullptr;        // the button row
    QPushButton* BitBtn1 = nullptr;  // OK
    QPushButton* BitBtn2 = nullptr;  // Cancel
    QStatusBar* StatusBar1 = nullptr;

    // Event handlers.
    void FormActivate();
    void TrackBar_TZChange();
    void CheckBox_MachineClick();
    void BitBtn1Click();  // OK

    // Operations.
    void MachineCheck();
    void ShowZone();

protected:
    void FirstShow() override;

private:
    // 216 by 462 at the default font; larger where the contents need it, never past the screen.
    void FitToScreen();
    // Positions set here never count as the user's moves.
    void SetTrackBarPosition(int position);

    const Services& services_;
    bool settingPosition_ = false;
};

// The program-wide slot: the one running settings dialog, or nothing.
extern TForm_Set* Form_Set;

// Tells the user through a plain box with one OK button: what the settings file operations
// need to report a missing or damaged file.
TellUser PlainMessage(MessageService& messages, QWidget* parent);

}  // namespace quarn
