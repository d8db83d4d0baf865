/*
 * Moves values between a job's record and the boxes of the profile settings. In one direction five
 * values of a job select the matching box items; in the other the box texts are gathered once into
 * a ProfileSettings and stored in every row that is not locked. A job's output path is rebuilt
 * only when the new profile brings another extension.
 */
#include "profiles/jobsettings.h"

#include "destination/destinationfolder.h"
#include "jobs/jobedits.h"

#include <QFileInfo>

namespace qeromux {

namespace {

void selectEqualItem(ComboBoxState &box, const QString &value)
{
    // Cleared before the search, so a value without a match cannot leave the previous job's
    // selection showing.
    box.itemIndex = -1;
    box.text.clear();
    for (qsizetype i = 0; i < box.items.size(); ++i) {
        if (box.items.at(i).compare(value, Qt::CaseInsensitive) == 0) {
            box.itemIndex = int(i);
            // The item's own spelling is shown: a value "1200 KBPS" selects and displays "1200
            // kbps".
            box.text = box.items.at(i);
            return;
        }
    }
}

} // namespace

void selectJobValues(LibraryBoxes &boxes, const TStartRecord &job)
{
    selectEqualItem(boxes[VBitRateBox], job.videoBitRate);
    selectEqualItem(boxes[ABitRateBox], job.audioBitRate);
    selectEqualItem(boxes[VframeRateBox], job.frameRate);
    selectEqualItem(boxes[AsampleRateBox], job.sampleRate);
    selectEqualItem(boxes[AChannelBox], job.channels);
}

void applySettingsToJobs(JobListModel &jobs, const QList<int> &rows, const QString &profileName,
                         const LibraryBoxes &boxes, const QString &sizeRule,
                         const std::function<QString()> &destinationFolder)
{
    const QString ext = profileExtension(profileName);
    // Unset means not asked yet, which an empty string could not tell from an empty answer.
    std::optional<QString> folder;
    ProfileSettings settings;
    settings.videoSize = boxes[VresolutionBox].text;
    settings.frameRate = boxes[VframeRateBox].text;
    settings.videoCodec = boxes[VencoderBox].text;
    settings.videoBitRate = boxes[VBitRateBox].text;
    settings.sampleRate = boxes[AsampleRateBox].text;
    settings.channels = boxes[AChannelBox].text;
    settings.audioCodec = boxes[AencoderBox].text;
    settings.audioBitRate = boxes[ABitRateBox].text;
    settings.sizeRule = sizeRule;
    for (const int row : rows) {
        if (jobs.isLocked(row))
            continue; // its encoder converts what it was given
        const bool newExt = ext != jobs.record(row).outExt.text();
        QString path;
        if (newExt) {
            if (!folder)
                folder = destinationFolder();
            path = outputPathFor(*folder, outputNameFor(jobs.row(row).caption, ext), ext, jobs, row);
            jobs.setDestination(row, QFileInfo(path).fileName());
        }
        // Stored before the next row is handled, so outputPathFor, which is given the list, finds
        // the earlier rows with their new paths.
        jobs.updateRecord(row, [&](TStartRecord &record) {
            record.profileName = profileName;
            if (newExt) {
                record.outExt = ext;
                record.destPath = path;
            }
            storeProfileSettings(record, settings);
        });
    }
}

} // namespace qeromux
