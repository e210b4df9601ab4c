#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "game/common/ProgressFile.h"
#include "game/overlays/ModalLayerDelegate.h"

namespace yomineko {

// The parents' backups, over the parents' screens: a "Back up" button for each child (the
// file goes where the host puts files: the Documents folder, a download; the panel says
// where, in full), and bringing a file back (the host's picker where there is one, else a
// file dropped on the window). A file brought in is shown with its child and day, and goes
// in as a new child or, asked again in a dialog naming both children, over the current
// child's progress; a refused file says why and changes nothing. Takes the files the host
// delivers while it is open. The close button or the back key removes it.
class BackupLayer : public eng::Layer, public ModalLayerDelegate {
public:
    // grade: the grade the progress picture shows, kept when it is built again.
    static BackupLayer* create(int grade);
    // Over owner's scene: from now until owner leaves the screen a file the host delivers
    // opens this panel with the file (the parents' area takes dropped files).
    static void takeFilesWhileShown(eng::Node* owner, int grade);

    void backUp(int slot);
    void pickFile();
    // A file brought in (picked, dropped): checked, then offered as a new child or a replace.
    void receive(const std::string& name, const std::string& bytes);
    void addAsNewChild();
    void askReplace();
    // Dialog's Yes: the file replaces the current child's progress.
    void result() override;
    void close();

    // What the panel says now (the last file written, or why a file was refused), for tests.
    const std::string& status() const { return status_; }

    void onEnter() override;
    void onExit() override;

protected:
    BackupLayer() = default;
    bool initWithGrade(int grade);

private:
    void build();
    void reload();
    int grade_ = 1;
    std::string status_;
    std::string bytes_;       // the file brought in, until it is taken or another comes
    ProgressFile file_;       // what it holds
    bool haveFile_ = false;
};

} // namespace yomineko
