#pragma once

#include "devices/ipodtransfer.h"
#include "devices/ipodwatch.h"

#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QWidget;

namespace qeromux {

class ConversionRun;
class JobListModel;
class Prompts;

struct IpodChooserControls
{
    QWidget *window = nullptr;
    QComboBox *afterDoneBox = nullptr;
};

struct IpodChooserServices
{
    Prompts *prompts = nullptr;
    ConversionRun *run = nullptr;
    JobListModel *jobs = nullptr;
    QString appDir;
    std::function<QString()> scratchDir;
    std::function<IpodVideoKind()> videoKind;
    std::function<void(const QString &)> statusNote; // the status line's word on the iPods
};

// The iPods in "After  Done :": one "Add to <name>" per connected iPod after the
// five actions, the check of the profile against the chosen model before a run,
// the adding of each converted file, and the notice with Eject after the run.
class IpodChooser : public QObject
{
    Q_OBJECT
public:
    IpodChooser(const IpodChooserControls &controls, IpodChooserServices services,
                IpodWatch::Services watch = IpodWatch::systemServices(), QObject *parent = nullptr);

    // The folder of the iPod chosen in the box; empty when an action is chosen.
    QString chosenIpod() const;
    // Before a run: when the jobs ask more than the chosen iPod plays, asks whether
    // to go on; false means the user chooses another profile first.
    bool approveRun();

private:
    void showIpods(const QList<IpodInfo> &ipods);
    void runFinished(bool completed);

    IpodChooserControls m_controls;
    IpodChooserServices m_services;
    IpodWatch m_watch;
    IpodTransfer m_transfer;
};

} // namespace qeromux
