/*
 * Declares the Qt Test class for the TForm_About dialog and the scripted random source it uses.
 * Each draw through ScriptedRandom notes its range in a RandomScript and takes the next queued
 * value from there. The script lives outside the source, so a test can fill it beforehand and read
 * it afterwards through its own object. Qt Test runs init and cleanup around each test function
 * and each data row.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <deque>
#include <memory>
#include <vector>

#include "platform/quarn_platform.h"
#include "tests/support/fake_sound.h"
#include "tests/support/scripted_messages.h"
#include "ui/quarn_about.h"

namespace quarn::test {

using test::RecordingSound;

// What the dialog drew from its random source, and what it is to draw next.
struct RandomScript {
    std::deque<int> values;
    int seeds = 0;
    std::vector<int> ranges;
};

class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(RandomScript& script) : script_(script) {}
    void Seed() override { ++script_.seeds; }
    int Next(int n) override {
        script_.ranges.push_back(n);
        // With the queue used up a draw gives 0; its range has been noted all the same.
        if (script_.values.empty()) {
            return 0;
        }
        const int value = script_.values.front();
        script_.values.pop_front();
        return value;
    }

private:
    // Held by reference, so the script must outlive this source.
    RandomScript& script_;
};

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void disclaimerTable();
    void pages_data();
    void pages();
    void helpNamesTheCommands();
    void listingUsesTheEngineTables();
    void listingPrintsTheEngineDates_data();
    void listingPrintsTheEngineDates();
    void looks();
    void firstOpening();
    void ticks_data();
    void ticks();
    void timerRunsNextDisclaimer();
    void laterOpening_data();
    void laterOpening();
    void focusComingBackIsNoNewOpening();
    void everyDisclaimerAppears();
    void playsOnEachShowing();
    void missingResource();
    void closes_data();
    void closes();
    void fnordButtonFollowsPanel_data();
    void fnordButtonFollowsPanel();
    void textPagesFitTheWidth();
    void fnordByTab();

private:
    std::unique_ptr<TForm_About> Open();

    ScriptedMessages messages_;
    RecordingSound sound_;
    Services services_;
    RandomScript random_;
};

}  // namespace quarn::test
