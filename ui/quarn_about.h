#pragma once
// The about box: four pages of text, a chime, and a rotating line of small print.

#include <QDialog>
#include <cstdint>
#include <memory>
#include <random>

#include "platform/quarn_dialogy.h"
#include "platform/quarn_platform.h"
#include "platform/quarn_timer.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextEdit;

namespace quarn {

// Seeded from the clock at each activation; gives 0 to n - 1 with equal chances.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed() = 0;
    virtual int Next(int n) = 0;
};

// std::mt19937; the seed comes from seedSource, the system's high-resolution clock by default.
class ClockSeededRandom final : public RandomSource {
public:
    using SeedSource = std::uint32_t (*)();
    explicit ClockSeededRandom(SeedSource seedSource = nullptr);
    void Seed() override;
    int Next(int n) override;

private:
    SeedSource seedSource_;
    std::mt19937 engine_;
};

// Seconds at activation, half-seconds at each tick; kept from one opening to the next.
extern int DisclaimerDelay;

class TForm_About : public Dialogy<QDialog> {
    Q_OBJECT
public:
    TForm_About(QWidget* owner, const Services& services);
    // Tests fix the random source here.
    TForm_About(QWidget* owner, const Services& services, std::unique_ptr<RandomSource> random);

    // Controls.
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel = nullptr;  // the one panel, spanning the bar
    QFrame* Panel1 = nullptr;       // the button row
    QPushButton* SpeedButton_Fnord = nullptr;
    QFrame* Panel2 = nullptr;  // the pages
    QTabWidget* PageControl1 = nullptr;
    QWidget* Tab_Quarn = nullptr;
    QTextEdit* Memo_AboutQuarn = nullptr;
    QLabel* StaticText1 = nullptr;  // the motto under the About page
    QWidget* Tab_Credits = nullptr;
    QTextEdit* Memo_Credits = nullptr;
    QWidget* TabSheet_Help = nullptr;
    QTextEdit* Memo1 = nullptr;  // the Help page
    QWidget* Tab_QuarnWork = nullptr;
    QTextEdit* Memo2 = nullptr;  // the Quarnwork page
    Timer* Timer1 = nullptr;     // the next disclaimer

    // Event handlers.
    void FormShow();
    void FormActivate();
    void Timer1Timer();
    void Panel1Resize();
    void SpeedButton_FnordClick();

    // However the box closes, its chime ends with it.
    void done(int result) override;

protected:
    void FirstShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NextDisclaimer();

    const Services& services_;
    std::unique_ptr<RandomSource> random_;
};

extern TForm_About* Form_About;

}  // namespace quarn
