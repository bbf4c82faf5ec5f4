#pragma once
// The main window: the date and the Erisian time, refreshed once a second, the tray icon, the
// toolbar and tray-menu commands, and the settings it keeps for the whole run.

#include <QAction>
#include <QIcon>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/quarn_clock.h"
#include "platform/quarn_app.h"
#include "platform/quarn_dialogy.h"
#include "platform/quarn_platform.h"
#include "platform/quarn_timer.h"
#include "platform/quarn_tray.h"
#include "quarn_version.h"
#include "settings/config.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace quarn {

inline constexpr const char* MainCaption = "QUARN: Vantimor, ver " QUARN_VERSION "-d-42";

class TForm_Quarn : public Dialogy<QWidget> {
    Q_OBJECT
public:
    // Runs FormCreate: loads the settings and, on a first start, asks for a zone.
    TForm_Quarn(const Services& services, Application& application, QWidget* parent = nullptr);
    ~TForm_Quarn() override;

    // Controls. A command is one QAction, shared by its toolbar button and its tray menu item;
    // the buttons and items keep their numbered names as object names.
    QToolBar* ToolBar = nullptr;
    QToolButton* ToolButton1 = nullptr;   // Settings ("Set the Quarn"; tray: Set1)
    QToolButton* ToolButton2 = nullptr;   // Reset ("Reset the Quarn")
    QAction* ToolButton3 = nullptr;       // separator
    QToolButton* ToolButton4 = nullptr;   // Save ("Save date and time to file"; tray: Save1)
    QAction* ToolButton5 = nullptr;       // separator
    QToolButton* ToolButton6 = nullptr;   // Copy date (tray: CopyDate1)
    QToolButton* ToolButton7 = nullptr;   // Copy time (tray: CopyQuarn1)
    QToolButton* ToolButton8 = nullptr;   // Copy date and time (tray: Copy1)
    QAction* ToolButton9 = nullptr;       // separator
    QToolButton* ToolButton10 = nullptr;  // Convert ("Convert date and time"; tray: Convert1)
    QToolButton* ToolButton11 = nullptr;  // About ("Fnord")
    QAction* ToolButton12 = nullptr;      // separator
    QToolButton* ToolButton13 = nullptr;  // Exit (tray: Exit1)
    QFrame* Panel_Back = nullptr;
    QFrame* Panel_Date = nullptr;
    QLabel* Label_Date = nullptr;  // the date line
    QSplitter* Splitter1 = nullptr;
    QFrame* Panel_Quarn = nullptr;
    QLabel* Label_Quarn = nullptr;  // the Erisian time line
    QStatusBar* StatusBar1 = nullptr;
    // The zone, "THUD" in the first hour, and the greeting or a command's feedback.
    std::array<QLabel*, 3> StatusPanels{};
    Timer* Timer1 = nullptr;  // the display's tick
    quarn::TrayIcon* TrayIcon = nullptr;
    QMenu* TrayMenu = nullptr;
    // The tray menu's items; all but Restore1 are the toolbar's actions too.
    QAction* Restore1 = nullptr;    // Restore (the default item)
    QAction* N3 = nullptr;          // separator
    QAction* CopyDate1 = nullptr;   // Copy date
    QAction* CopyQuarn1 = nullptr;  // Copy time
    QAction* Copy1 = nullptr;       // Copy date and time
    QAction* Save1 = nullptr;       // Save
    QAction* N2 = nullptr;          // separator
    QAction* Set1 = nullptr;        // Settings
    QAction* Convert1 = nullptr;    // Convert
    QAction* N1 = nullptr;          // separator
    QAction* Exit1 = nullptr;       // Exit
    // The commands only the toolbar shows.
    QAction* ResetAction = nullptr;
    QAction* AboutAction = nullptr;
    std::array<QIcon, 9> Images;

    // Puts a text on the desktop's clipboard; false when the desktop takes none from Quarn now
    // (on Wayland without a window in focus and without data-control). Tests put their own here.
    std::function<bool(const QString&)> PutOnClipboard;

    // The settings the window keeps for the whole run.
    const ConfigRecord& Settings() const { return config_; }
    bool Creating() const { return creating_; }
    // Whether the first activation has run.
    bool Activated() const { return activated_; }

    // Events.
    void FormCreate();
    void FormActivate();
    void Timer1Timer();
    void TrayIconClick();
    void ApplicationMinimize();
    void ApplicationRestore();

    // The commands, one handler each, named after the toolbar button (or tray item) that runs it.
    void ToolButton1Click();   // Settings; restores a minimized window first
    void ToolButton2Click() {  // Reset
        Run([this] { ResetAll(); });
    }
    void ToolButton4Click() {  // Save
        Run([this] { CopyOrSave(CopyChoice::SaveDateAndTime); });
    }
    void ToolButton6Click() {  // Copy date
        Run([this] { CopyOrSave(CopyChoice::Date); });
    }
    void ToolButton7Click() {  // Copy time
        Run([this] { CopyOrSave(CopyChoice::Time); });
    }
    void ToolButton8Click() {  // Copy date and time
        Run([this] { CopyOrSave(CopyChoice::DateAndTime); });
    }
    void ToolButton10Click();   // Convert; restores a minimized window first
    void ToolButton11Click() {  // About
        Run([this] { OpenAbout(); });
    }
    void ToolButton13Click() {  // Exit
        Run([this] { close(); });
    }
    void Restore1Click() {  // Restore
        Run([this] { application_.Restore(); });
    }

    // Esc ends Quarn; Enter runs the toolbar button that has the focus.
    bool FormKeyDown(QKeyEvent* event) override;

protected:
    void FirstShow() override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void BuildCommands();
    void BuildToolBar();
    void BuildTrayMenu();

    void UpdateDisplay();
    // How long until the display must change: the next Erisian second or local midnight.
    std::chrono::milliseconds NextWake() const;
    void OpenSettings();
    void ResetAll();
    void ShowZoneInStatus();
    // With the zone from the machine, takes the offset now in force and shows it.
    void FollowMachineZone();
    // What a copy command puts on the clipboard; Save also writes it to quarn.now.
    enum class CopyChoice { Date, Time, DateAndTime, SaveDateAndTime };
    void CopyOrSave(CopyChoice choice);
    void OpenConverter();
    void OpenAbout();

    // What the date texts were built from.
    struct DateKey {
        bool valid = false;
        std::string_view weekday, season, word, greeting;
        std::int32_t day = 0;
        std::int32_t yold = 0;
        friend bool operator==(const DateKey&, const DateKey&) = default;
    };
    struct DateTexts {
        bool built = false;
        DateKey key;
        QString line, greeting, hint;
    };

    // What the time line was built from.
    struct TimeKey {
        bool valid = false;
        bool thud = false;
        std::int32_t hour = -1, minute = -1, second = -1;
        std::uint8_t flavor = 0;
        friend bool operator==(const TimeKey&, const TimeKey&) = default;
    };

    Services services_;
    Application& application_;
    ConfigRecord config_{};
    DateTexts dateTexts_;
    std::optional<TimeKey> timeShown_;
    // The local moment the display was last brought up to date for, read before the engine
    // reads the clock: what it shows is at least that recent.
    std::optional<Moment> shownAt_;
    bool creating_ = false;
    bool activated_ = false;
    bool wholeIcon_ = false;  // the program icon's every size is set
};

}  // namespace quarn
