#pragma once
// The main window: the date and the Erisian time, refreshed once a second, the tray icon, the
// toolbar and tray-menu commands, and the settings it keeps for the whole run.

#include <QAction>
#include <QIcon>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/quarn_app.h"
#include "platform/quarn_platform.h"
#include "platform/quarn_timer.h"
#include "platform/quarn_tray.h"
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

inline constexpr const char* MainCaption = "QUARN: Vantimor, ver 5.23-d-42";

class TForm_Quarn : public QWidget {
    Q_OBJECT
public:
    // Runs FormCreate: loads the settings and, on a first start, asks for a zone.
    TForm_Quarn(const Services& services, Application& application, QWidget* parent = nullptr);
    ~TForm_Quarn() override;

    // Controls.
    QToolBar* ToolBar = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QAction* ToolButton3 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QAction* ToolButton5 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton7 = nullptr;
    QToolButton* ToolButton8 = nullptr;
    QAction* ToolButton9 = nullptr;
    QToolButton* ToolButton10 = nullptr;
    QToolButton* ToolButton11 = nullptr;
    QAction* ToolButton12 = nullptr;
    QToolButton* ToolButton13 = nullptr;
    QFrame* Panel_Back = nullptr;
    QFrame* Panel_Date = nullptr;
    QLabel* Label_Date = nullptr;
    QSplitter* Splitter1 = nullptr;
    QFrame* Panel_Quarn = nullptr;
    QLabel* Label_Quarn = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 3> StatusPanels{};
    Timer* Timer1 = nullptr;
    quarn::TrayIcon* TrayIcon = nullptr;
    QMenu* TrayMenu = nullptr;
    QAction* Restore1 = nullptr;
    QAction* N3 = nullptr;
    QAction* CopyDate1 = nullptr;
    QAction* CopyQuarn1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Set1 = nullptr;
    QAction* Convert1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    std::array<QIcon, 9> Images;

    // The settings the window keeps for the whole run.
    const ConfigRecord& Settings() const { return config_; }
    bool Creating() const { return creating_; }
    // Whether the first activation has run.
    bool Activated() const { return activated_; }

    // Events.
    void FormCreate();
    void FormActivate();
    // True when the key was consumed.
    bool FormKeyDown(QKeyEvent* event);
    void Timer1Timer();
    void TrayIconClick();
    void ApplicationMinimize();
    void ApplicationRestore();

    // Commands of the toolbar and the tray menu.
    void ToolButton1Click() {
        Run([this] { OpenSettings(); });
    }
    void ToolButton2Click() {
        Run([this] { ResetAll(); });
    }
    void ToolButton4Click() {
        Run([this] { CopyOrSave(false, false, true); });
    }
    void ToolButton6Click() {
        Run([this] { CopyOrSave(true, false, false); });
    }
    void ToolButton7Click() {
        Run([this] { CopyOrSave(false, true, false); });
    }
    void ToolButton8Click() {
        Run([this] { CopyOrSave(true, true, false); });
    }
    void ToolButton10Click() {
        Run([this] { OpenConverter(); });
    }
    void ToolButton11Click() {
        Run([this] { OpenAbout(); });
    }
    void ToolButton13Click() {
        Run([this] { close(); });
    }
    void Restore1Click() {
        Run([this] { application_.Restore(); });
    }
    void CopyDate1Click() {
        Run([this] { CopyOrSave(true, false, false); });
    }
    void CopyQuarn1Click() {
        Run([this] { CopyOrSave(false, true, false); });
    }
    void Copy1Click() {
        Run([this] { CopyOrSave(true, true, false); });
    }
    void Save1Click() {
        Run([this] { CopyOrSave(false, false, true); });
    }
    void Set1Click();
    void Convert1Click();
    void Exit1Click() {
        Run([this] { close(); });
    }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildToolBar();
    void BuildTrayMenu();

    void UpdateDisplay();
    void OpenSettings();
    void ResetAll();
    void ShowZoneInStatus();
    void CopyOrSave(bool date, bool time, bool save);
    void OpenConverter();
    void OpenAbout();

    template <class Handler>
    void Run(Handler&& handler) {
        Guarded(*services_.messages, this, std::forward<Handler>(handler));
    }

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

    Services services_;
    Application& application_;
    ConfigRecord config_{};
    DateTexts dateTexts_;
    bool creating_ = false;
    bool activated_ = false;
    bool shown_ = false;
};

}  // namespace quarn
