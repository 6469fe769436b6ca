#pragma once

#include <QString>
#include <optional>

class InstanceRunFolders;
class RandomSource;
class TrappingHandler;

// Where a run's work files go: each gets a fresh random name, "tvorin" and eight digits from 1
// to 9, in this instance's run folder in the temp folder, which is looked for on the run's first
// file. Each step is one of the run's error-report steps, by its line number.
class WorkFilePaths {
public:
    WorkFilePaths(RandomSource &random, InstanceRunFolders &folders);

    // For a new run: the run folder is looked for again on its first file.
    void reset();
    // A path that no file takes yet; nothing when no run folder can be had, failure() then
    // saying why.
    std::optional<QString> choose(TrappingHandler &handler);
    // Whether this run has looked for its folder yet.
    bool folderChosen() const { return m_folderChosen; }
    // The run folder; "" when none can be had.
    QString folder() const { return m_folder; }
    QString failure() const { return m_failure; }

private:
    QString randomName(TrappingHandler &handler);
    // This instance's run folder in `base`, made on first use; "" when none can be had.
    QString folderIn(const QString &base);

    RandomSource &m_random;
    InstanceRunFolders &m_folders;
    QString m_folder;
    QString m_failure;
    bool m_folderChosen = false;
};
