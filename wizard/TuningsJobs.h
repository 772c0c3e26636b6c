#pragma once

// The three library jobs that the Manage Tunings page starts, with the
// callbacks that carry their progress, end and failure back to the page:
// each progress text goes to the wizard screen shown at the time (and is
// dropped when none is), a failure sets the library manager's error flag,
// which the page shows, and the end of the apply asks for the set-up menu.
//
// Job     start text            progress                     done
// scan    "Initializing... 0%"  "Initializing... %d%%"       -
// apply   "Applying Changes..." "Applying Changes... %d%%"   leaveManageTunings
// cloud   "Updating From ..."   "Updating From Cloud... %d%%" -
//
// Threads: main thread only; the callbacks run inside the library's pump.

#include <string>

namespace TuningsJobs {

// Each returns false when the library manager refuses the start (a job runs).
bool startTuningsScan();
bool startApplyChanges();
bool startCloudUpdate();

// The job's progress text for a fraction 0 to 1 (whole percent, toward zero).
std::string scanProgressText(float progress);
std::string applyProgressText(float progress);
std::string cloudProgressText(float progress);
void showScanProgress(float progress);
void showApplyProgress(float progress);
void showCloudProgress(float progress);

// The start text of the manager's phase: 1 the scan's, 3 the cloud's, any
// other the apply's.
std::string startText(int phase);

// Into the statusText of the main scene's screen when it is the wizard screen.
void setWizardStatusText(const std::string& text);
void flagNetworkError();
// When the requested wizard page is the library page: the set-up menu.
void leaveManageTunings();

} // namespace TuningsJobs
