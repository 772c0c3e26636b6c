/*
 * Starts the library manager's scan, apply and cloud jobs and turns their progress into status
 * text on the wizard screen. Each start call hands the manager its callbacks; a progress callback
 * formats the fraction and passes it to one shared setter, which looks up the current screen
 * afresh on every call. No state is kept here, as the error flag lives in the manager.
 */
#include "wizard/TuningsJobs.h"

#include "wizard/FTPFileManager.h"
#include "wizard/WizardLayer.h"
#include "wizard/WizardPages.h"

#include "shell/MainScene.h"

#include <cstdio>

namespace TuningsJobs {

namespace {

std::string progressText(const char* job, float progress)
{
    char text[64];
    // The cast cuts toward zero, so 0.999 shows 99%.
    std::snprintf(text, sizeof text, "%s... %d%%", job, static_cast<int>(progress * 100.f));
    return text;
}

} // namespace

bool startTuningsScan()
{
    return FTPFileManager::instance().scan({}, &showScanProgress, &flagNetworkError);
}

bool startApplyChanges()
{
    // Only the apply passes a function for its end; the scan and the cloud job leave theirs empty.
    return FTPFileManager::instance().planDeviceSync(&leaveManageTunings, &showApplyProgress, &flagNetworkError);
}

bool startCloudUpdate()
{
    return FTPFileManager::instance().checkCloud({}, &showCloudProgress, &flagNetworkError);
}

std::string scanProgressText(float progress)
{
    return progressText("Initializing", progress);
}

std::string applyProgressText(float progress)
{
    return progressText("Applying Changes", progress);
}

std::string cloudProgressText(float progress)
{
    return progressText("Updating From Cloud", progress);
}

void showScanProgress(float progress)
{
    setWizardStatusText(scanProgressText(progress));
}

void showApplyProgress(float progress)
{
    setWizardStatusText(applyProgressText(progress));
}

void showCloudProgress(float progress)
{
    setWizardStatusText(cloudProgressText(progress));
}

std::string startText(int phase)
{
    if (phase == FTPFileManager::kPhaseScan)
        return scanProgressText(0.f);
    if (phase == FTPFileManager::kPhaseCloudUpdate)
        return cloudProgressText(0.f);
    return applyProgressText(0.f);
}

void setWizardStatusText(const std::string& text)
{
    MainScene* scene = MainScene::instance();
    if (scene == nullptr)
        return;
    if (auto* wizard = dynamic_cast<WizardLayer*>(scene->currentLayer()))
        wizard->setStatusText(text);
}

void flagNetworkError()
{
    FTPFileManager::instance().setErrorFlag(true);
}

void leaveManageTunings()
{
    MainScene* scene = MainScene::instance();
    // Compares the page last requested, so an apply that ends after another page was asked for
    // leaves that choice alone.
    if (scene != nullptr && scene->requestedWizardSubState() == WizardPages::kManageTunings)
        scene->setWizardSubState(WizardPages::kSetupMenu);
}

} // namespace TuningsJobs
