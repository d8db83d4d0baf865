/*
 * Runs the Crop and Effect dialogs on a row of the job list. Both handlers follow the same path:
 * create the dialog if needed, ask jobToChange for a row, load the record, run the dialog modally
 * and, on acceptance, write back through storeIntoJob. Cancelling leaves the job as it was.
 */
#include "dialogs/editdialogs.h"

#include "platform/userfolders.h"
#include "dialogs/cropdialog.h"
#include "dialogs/editedjob.h"
#include "dialogs/effectdialog.h"
#include "jobs/sourcetracks.h"
#include "jobs/joblistmodel.h"

#include <QFileInfo>

namespace qeromux {

EditDialogs::EditDialogs(Context context, QObject *parent)
    : QObject(parent), m_context(context)
{
}

void EditDialogs::CropBtnClick()
{
    if (!m_cropFrm) {
        const UserPaths &paths = *m_context.paths;
        // The dialog needs a folder for its still, so it gets the one that contains scratchPath.
        m_cropFrm = new TCropFrm(*m_context.skin, paths.appDir, QFileInfo(paths.scratchPath).absolutePath(),
                                 m_context.mainWindow);
    }
    const int row = jobToChange(*m_context.selection, *m_context.jobs, *m_context.prompts, m_context.mainWindow);
    // A negative row means there is no job to edit, so the dialog is not shown.
    if (row < 0)
        return;
    m_cropFrm->loadJob(m_context.jobs->record(row));
    m_cropFrm->placeOver(*m_context.mainWindow);
    if (m_cropFrm->exec() == QDialog::Accepted) {
        const auto settings = m_cropFrm->settings();
        // The lambda changes only the zoom and margin fields of the record it is given.
        storeIntoJob(*m_context.jobs, row, *m_context.prompts, m_context.mainWindow,
                     [&](TStartRecord &record) { storeCropSettings(record, settings); });
    }
}

void EditDialogs::effectBtnClick()
{
    if (!m_effectFrm)
        m_effectFrm = new TEffectFrm(*m_context.skin, m_context.mainWindow);
    const int row = jobToChange(*m_context.selection, *m_context.jobs, *m_context.prompts, m_context.mainWindow);
    if (row < 0)
        return;
    const TStartRecord job = m_context.jobs->record(row);
    // Read once and used both to fill the lists and to store the choice, so the chosen indexes
    // refer to the same tracks that were shown.
    const SourceTracks tracks = readSourceTracks(job.sourcePath, m_context.paths->scratchPath, m_context.paths->appDir);
    m_effectFrm->TrackBar1->setValue(job.volume);
    m_effectFrm->showTracks(trackChoices(tracks, job));
    m_effectFrm->placeOver(*m_context.mainWindow);
    if (m_effectFrm->exec() == QDialog::Accepted) {
        const int volume = m_effectFrm->TrackBar1->value();
        const int audio = m_effectFrm->audioTrackBox->currentIndex();
        const int subtitles = m_effectFrm->subtitleBox->currentIndex();
        storeIntoJob(*m_context.jobs, row, *m_context.prompts, m_context.mainWindow, [&](TStartRecord &record) {
            record.volume = volume;
            storeTrackChoices(record, tracks, audio, subtitles);
        });
    }
}

} // namespace qeromux
