#pragma once
// The converter: any time of day to Erisian time, any date to its Discordian date.

#include <QDateTime>
#include <QDialog>
#include <QWidget>
#include <array>

#include "platform/quarn_dialogy.h"
#include "platform/quarn_platform.h"
#include "settings/config.h"

class QCheckBox;
class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimeEdit;
class QToolButton;

namespace quarn {

enum class UpDownButton { Next, Previous };

// Two stacked arrow buttons. Every press is reported with its direction, also at the end of
// the range; the position only records the presses and is never needed for the stepping.
class UpDown : public QWidget {
    Q_OBJECT
public:
    // next and previous name the two buttons for screen readers.
    UpDown(int minimum, int maximum, const QString& next, const QString& previous,
           QWidget* parent = nullptr);

    int Position() const { return position_; }
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    void SetPosition(int position);
    void Press(UpDownButton button);

    QToolButton* NextButton() const { return next_; }
    QToolButton* PreviousButton() const { return previous_; }

signals:
    void Click(quarn::UpDownButton button);

private:
    QToolButton* next_ = nullptr;
    QToolButton* previous_ = nullptr;
    int minimum_;
    int maximum_;
    int position_ = 0;
};

class TForm_Convert : public Dialogy<QDialog> {
    Q_OBJECT
public:
    // settings is copied whole; nothing changed here flows back.
    TForm_Convert(QWidget* owner, const Services& services, const ConfigRecord& settings);

    // Controls.
    QTabWidget* Page_Convert = nullptr;
    QWidget* Tab_Quarn = nullptr;
    QLabel* Label3 = nullptr;  // "&Time:"
    QTimeEdit* DateTimePicker_Quarn = nullptr;
    UpDown* UpDown_Quarn = nullptr;
    QLabel* Label2 = nullptr;  // "Time &Zone:"
    QSpinBox* SpinEdit_TZ = nullptr;
    QWidget* Tab_Calendar = nullptr;
    QLabel* Label4 = nullptr;  // "&Date:"
    QDateEdit* DateTimePicker_Date = nullptr;
    UpDown* UpDown_Date = nullptr;
    QCheckBox* CheckBox_Long = nullptr;
    QCheckBox* CheckBox_Bug = nullptr;
    QFrame* Panel2 = nullptr;  // the result
    QLabel* Label1 = nullptr;  // the result line, as Copy and Save take it
    QPushButton* BitBtn_Now = nullptr;
    QPushButton* BitBtn_Copy = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Exit = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 2> StatusPanels{};

    // Each picker holds a whole date-and-time value; its editor shows one half of it.
    QDateTime TimePickerValue() const { return timeValue_; }
    QDateTime DatePickerValue() const { return dateValue_; }
    // The settings copy as it stands.
    const ConfigRecord& Settings() const { return settings_; }

    // Event handlers.
    void FormActivate();
    void DateTimePicker_QuarnChange();
    void SpinEdit_TZChange();
    void UpDown_QuarnClick(UpDownButton button);
    void DateTimePicker_DateChange();
    void UpDown_DateClick(UpDownButton button);
    void CheckBox_LongClick();
    void CheckBox_BugClick();
    void Page_ConvertChange();
    void BitBtn_NowClick();
    void BitBtn_CopyClick();
    void BitBtn_SaveClick();
    void BitBtn_ExitClick();

protected:
    void FirstShow() override;

private:
    void ShowTimeResult();
    void ShowDateResult();
    void SetTimeToNow();
    void SetDateToToday();
    void ShowActiveResult();
    void CopyResult();
    void SaveResult();

    bool TimePageActive() const;
    void SetTimeOfDay(const QTime& time);
    void SetDate(const QDate& date);

    const Services& services_;
    ConfigRecord settings_;
    QDateTime timeValue_;
    QDateTime dateValue_;
};

extern TForm_Convert* Form_Convert;

}  // namespace quarn
