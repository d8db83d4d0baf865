#include "jobs/jobstatus.h"

#include <algorithm>

namespace qeromux {

namespace {

const QString readyText = QStringLiteral("ready");
const QString doneText = QStringLiteral("100%");
const QString notAddedText = QStringLiteral("100%, not added");
const QString failedText = QStringLiteral(" -  -  -  ");

} // namespace

QString JobStatus::text() const
{
    switch (m_kind) {
    case Kind::Converting:
        return QString::number(m_percent) + QLatin1Char('%');
    case Kind::Done:
        return m_notAdded ? notAddedText : doneText;
    case Kind::Failed:
        return failedText;
    case Kind::Ready:
        break;
    }
    return readyText;
}

JobStatus JobStatus::fromText(const QString &text)
{
    if (text == doneText)
        return done();
    if (text == notAddedText)
        return doneNotAdded();
    if (text == failedText)
        return failed();
    // A percentage: digits and a percent sign, as the run writes it. Older copies
    // did not cap it, so a larger number is still a job that was converting.
    if (!text.endsWith(QLatin1Char('%')))
        return ready();
    const QStringView digits = QStringView(text).chopped(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return ready();
    bool fits = false;
    const int percent = digits.toInt(&fits);
    return converting(fits ? percent : 99);
}

} // namespace qeromux
