#pragma once

#include "dialogs/cropdialog.h"
#include "dialogs/editdialogs.h"
#include "dialogs/effectdialog.h"
#include "tests/app/formfixture.h"
#include "tests/convert/samplejob.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <functional>

// A started main window with jobs in its list, and a way to act inside the
// modal dialogs its buttons open.
struct EditDialogFixture : FormFixture
{
    EditDialogFixture() { form->FormCreate(); }

    qeromux::JobListModel &jobs() { return form->jobs(); }
    const qeromux::TStartRecord &job(int row) { return jobs().record(row); }
    template<typename Edit>
    void editJob(int row, Edit &&edit) { jobs().updateRecord(row, std::forward<Edit>(edit)); }

    int addJob(const QString &source, int width = 640, int height = 360, const QString &length = QStringLiteral("00:02:30"))
    {
        qeromux::JobRow row;
        row.caption = QFileInfo(source).fileName();
        row.duration = length;
        row.status = qeromux::JobStatus::ready();
        row.record = sampleJob(source, root.filePath(QStringLiteral("out/") + QFileInfo(source).completeBaseName() + QStringLiteral(".mp4")), length);
        row.record.srcWidth = width;
        row.record.srcHeight = height;
        row.record.videoSize = QStringLiteral("320*240");
        const int at = jobs().append(row);
        ui(*form).listview->setVisible(true);
        return at;
    }
    void select(int row)
    {
        form->jobSelection().select(jobs().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Runs `handler` (a button's handler that may open a modal dialog) and acts
    // inside the dialog once it shows. True when a dialog was shown.
    bool inDialog(const std::function<void()> &handler, const std::function<void(QDialog &)> &act)
    {
        bool shown = false;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, form.get(), [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            probe.stop();
            shown = true;
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        probe.start();
        handler();
        probe.stop();
        return shown;
    }
};
