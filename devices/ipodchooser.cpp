/*
 * Joins the connected iPods, the box of actions after a run and the transfer of converted files.
 * The watch reports changes, showIpods rebuilds the iPod entries, and chosenIpod reads the mount
 * point back from the chosen entry, which the transfer also asks for through a function.
 * approveRun compares the jobs with that iPod's limits, and runFinished reports what was added and
 * offers to eject.
 */
#include "devices/ipodchooser.h"

#include "convert/conversionrun.h"
#include "jobs/joblistmodel.h"
#include "platform/diskeject.h"
#include "ui/prompts.h"

#include <QComboBox>

namespace qeromux {

IpodChooser::IpodChooser(const IpodChooserControls &controls, IpodChooserServices services, IpodWatch::Services watch,
                         QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_services(std::move(services))
    , m_watch(std::move(watch))
    , m_transfer(*m_services.run,
                 IpodTransferServices{.jobs = m_services.jobs, .appDir = m_services.appDir, .scratchDir = m_services.scratchDir,
                                      .chosenIpod = [this] { return chosenIpod(); }, .kind = m_services.videoKind})
{
    connect(&m_watch, &IpodWatch::changed, this, &IpodChooser::showIpods);
    connect(&m_transfer, &IpodTransfer::finished, this, &IpodChooser::runFinished);
    connect(&m_transfer, &IpodTransfer::notAddedBecause, this,
            [this](int, const QString &message) { m_services.statusNote(message); });
    // Comes after the connections, so that iPods found by this first check already reach
    // showIpods.
    m_watch.check();
}

QString IpodChooser::chosenIpod() const
{
    const int index = m_controls.afterDoneBox->currentIndex();
    // A box with nothing chosen has index -1, which counts as no iPod too.
    return index >= kFirstIpodAction ? m_controls.afterDoneBox->itemData(index).toString() : QString();
}

void IpodChooser::showIpods(const QList<IpodInfo> &ipods)
{
    QComboBox *box = m_controls.afterDoneBox;
    // Worked out before the old entries go, because the index and the chosen mount point are both
    // read from them.
    const int index = afterDoneIndex(box->currentIndex(), chosenIpod(), ipods);
    // Removing from the end leaves the fixed actions in front untouched.
    while (box->count() > kFirstIpodAction)
        box->removeItem(box->count() - 1);
    QStringList names;
    for (const IpodInfo &ipod : ipods) {
        box->addItem(addToIpodText(ipod), ipod.mountPoint);
        names << ipod.name;
    }
    box->setCurrentIndex(index);
    // iPods named "Red" and "Blue" give "Red, Blue connected"; with none the note is an empty
    // text.
    m_services.statusNote(names.isEmpty() ? QString() : names.join(QStringLiteral(", ")) + QStringLiteral(" connected"));
}

bool IpodChooser::approveRun()
{
    const QString folder = chosenIpod();
    if (folder.isEmpty())
        return true;
    IpodInfo ipod;
    for (const IpodInfo &known : m_watch.ipods()) {
        if (known.mountPoint == folder)
            ipod = known;
    }
    const IpodVideoLimits limits = ipodVideoLimits(ipod.family);
    for (int i = 0; i < m_services.jobs->count(); ++i) {
        if (m_services.jobs->row(i).status.isDone())
            continue;
        const TStartRecord &record = m_services.jobs->record(i);
        const QString reason = exceedsIpod(limits, videoDemandOf(record));
        if (reason.isEmpty())
            continue;
        // The first job over the limits settles it for the whole run, so the user gets one
        // question however many jobs exceed them.
        return m_services.prompts->askYesNo(
            m_controls.window,
            QStringLiteral("%1 may not play what the profile \"%2\" makes: %3.\n\nConvert anyway? Choose No to pick another profile.")
                .arg(ipod.name, record.profileName.text(), reason));
    }
    return true;
}

void IpodChooser::runFinished(bool completed)
{
    // Files that failed count as well: two tried and none added still gives a message, with "0
    // videos". Only a run that tried no file ends silently.
    const int tried = m_transfer.added() + m_transfer.notAdded();
    if (tried == 0)
        return;
    // Name and folder come from the transfer, not from the box, where another entry may be chosen
    // by now.
    const QString name = m_transfer.usedIpodName();
    const QString added = m_transfer.added() == 1 ? QStringLiteral("1 video was added to %1.").arg(name)
                                                  : QStringLiteral("%1 videos were added to %2.").arg(m_transfer.added()).arg(name);
    // A stopped run, or one ended by closing the window, only says so in the status line.
    if (!completed) {
        m_services.statusNote(added);
        return;
    }
    // Where disks cannot be ejected from here, advice takes the place of the question.
    if (!platform::canEjectDisks()) {
        m_services.prompts->notice(m_controls.window, added + QStringLiteral(" Eject it before unplugging it."));
        return;
    }
    if (!m_services.prompts->askYesNo(m_controls.window, added + QStringLiteral(" Eject it now?")))
        return;
    QString error;
    if (!platform::ejectDisk(m_transfer.usedIpodFolder(), &error))
        m_services.prompts->notice(m_controls.window, QStringLiteral("%1 could not be ejected: %2.").arg(name, error));
}

} // namespace qeromux
