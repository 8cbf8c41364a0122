// Queued answers of message boxes, file dialogs and dialogs, and the records of
// what each showed, for tests that drive the program without a person.
#include "modal_seam.h"

#include <deque>

namespace platform::wm {

namespace {

// Holds what tests queue ahead of a modal call and what that call reports back, in lists shared by
// the whole program. Queued entries are handed out once each, and a caller that finds none gets an
// empty result and must choose for itself. Records pile up in the order they were made until
// cleared. The on/off switch is only a flag for callers to ask about: queues and records work the
// same either way.
struct QueuedAction {
    int templateId = -1;
    std::function<void(Hwnd)> action;
};

bool g_on = false;
std::deque<int> g_boxAnswers;
std::vector<testing::ShownMessageBox> g_boxes;
std::deque<FileDialogAnswer> g_fileAnswers;
std::vector<testing::ShownFileDialog> g_files;
std::deque<QueuedAction> g_actions;
std::vector<testing::ShownDialog> g_dialogs;

}  // namespace

bool ModalSeamOn() { return g_on; }

std::optional<int> TakeMessageBoxAnswer() {
    if (g_boxAnswers.empty()) return std::nullopt;
    const int answer = g_boxAnswers.front();
    g_boxAnswers.pop_front();
    return answer;
}

void RecordMessageBox(const testing::ShownMessageBox& shown) { g_boxes.push_back(shown); }

std::optional<FileDialogAnswer> TakeFileDialogAnswer() {
    if (g_fileAnswers.empty()) return std::nullopt;
    FileDialogAnswer a = g_fileAnswers.front();
    g_fileAnswers.pop_front();
    return a;
}

void RecordFileDialog(const testing::ShownFileDialog& shown) { g_files.push_back(shown); }

std::function<void(Hwnd)> ClaimDialogAction(int templateId, bool exactOnly) {
    for (auto it = g_actions.begin(); it != g_actions.end(); ++it) {
        // The oldest match wins, not the closest. With entries queued for -1 and then 5, a claim
        // for 5 takes the -1 entry, while with exactOnly it skips that one and takes the second.
        if (it->templateId == templateId || (!exactOnly && it->templateId == -1)) {
            std::function<void(Hwnd)> action = std::move(it->action);
            g_actions.erase(it);
            return action;
        }
    }
    return nullptr;
}

void RecordDialog(const testing::ShownDialog& shown) { g_dialogs.push_back(shown); }

// Leaves the on/off switch as it is.
void ResetModalSeam() {
    g_boxAnswers.clear();
    g_fileAnswers.clear();
    g_actions.clear();
    testing::ClearModalRecords();
}

}  // namespace platform::wm

namespace platform::testing {

using namespace platform::wm;

void EnableModalSeam(bool on) { g_on = on; }
void QueueMessageBoxAnswer(int answer) { g_boxAnswers.push_back(answer); }
// Refers to the live list, so later boxes appear in it and ClearModalRecords empties it under the
// holder.
const std::vector<ShownMessageBox>& ShownMessageBoxes() { return g_boxes; }
void QueueFileDialogAnswer(std::optional<std::string> path, int filterIndex) {
    g_fileAnswers.push_back(FileDialogAnswer{std::move(path), filterIndex});
}
const std::vector<ShownFileDialog>& ShownFileDialogs() { return g_files; }
void QueueDialogAction(int templateId, std::function<void(Hwnd dialog)> action) {
    g_actions.push_back(QueuedAction{templateId, std::move(action)});
}
const std::vector<ShownDialog>& ShownDialogs() { return g_dialogs; }
// Clears records only; answers and actions still queued remain for later calls.
void ClearModalRecords() {
    g_boxes.clear();
    g_files.clear();
    g_dialogs.clear();
}

}  // namespace platform::testing
