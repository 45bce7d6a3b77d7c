/*
 * Builds the acceptance report as PDF bytes and writes them to a file. `ReportLayout` walks the
 * content in a fixed order: header, summary table with legend, one block per series, then the
 * footer. It tracks the page number and the vertical position `mY` as it goes.
 * `evaluationReportPdf` runs the layout twice. The first run has no painter, so nothing is drawn
 * but the page breaks are still counted. The second run draws, knowing the page total for the
 * "Page n of N" footers.
 */
#include "EvaluationReport.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <functional>

#include "ChartPainter.h"
#include "Evaluation.h"
#include "EvaluationTexts.h"
#include "MapPainter.h"
#include "PointColours.h"
#include "SafeFileWriter.h"

namespace {

const QColor kText(0x21, 0x21, 0x21);
const QColor kRule(0xbd, 0xbd, 0xbd);
const QColor kHeading(0xee, 0xee, 0xee);

// The pages are laid out twice: once to count them (nothing drawn), once to draw them with "Page n of N".
class ReportLayout {
public:
    // Works in device pixels at the writer's resolution; `mMm` turns millimetres into pixels, e.g.
    // 300 dpi gives 300 / 25.4 ≈ 11.81.
    ReportLayout(QPdfWriter& writer, const SurveyEvaluation& e, const ReportOptions& o)
        : mWriter(writer), mE(e), mO(o) {
        const QRectF paper = writer.pageLayout().paintRectPixels(writer.resolution());
        mMm = writer.resolution() / 25.4;
        mPage = QRectF(0, 0, paper.width(), paper.height());
        // The bottom 8 mm of the page are kept free for the footer.
        mBody = mPage.adjusted(0, 0, 0, -8 * mMm);  // the footer's room
        mFontFamily = QStringLiteral("DejaVu Sans");
    }

    // A null painter makes this a measuring run. The return value is the last page's number, which
    // is the page count. Both runs must take identical decisions, so every height comes from the
    // writer's metrics, never from the painter.
    int run(QPainter* painter, int pageCount) {
        mPainter = painter;
        mPageCount = pageCount;
        mPageNumber = 1;
        mY = mBody.top();
        header();
        summary();
        for (const SeriesEvaluation& s : mE.series) seriesBlock(s);
        // Only the last page's footer is drawn here; `newPage` draws each earlier page's footer
        // before turning the page.
        footer();
        return mPageNumber;
    }

private:
    QString t(int number, const QString& a1 = {}, const QString& a2 = {}) const {
        return evaluationText(number, mO.language, a1, a2);
    }
    QString figure(double v) const { return mO.locale.toString(v, 'f', 1); }
    QString optionalFigure(const std::optional<double>& v) const { return v ? figure(*v) : QString(); }
    QString percent(const std::optional<double>& v) const {
        return v ? figure(*v) + QStringLiteral(" %") : QString();
    }
    QString verdictText(Verdict v) const {
        return v == Verdict::Pass ? t(ET_PASS) : v == Verdict::Fail ? t(ET_FAIL) : t(ET_NOT_JUDGED);
    }
    QColor verdictColour(Verdict v) const {
        return v == Verdict::Pass ? PointColours::kPass : v == Verdict::Fail ? PointColours::kFail : kText;
    }
    QString colourText(MarkingColour c) const { return t(c == MarkingColour::White ? ET_WHITE : ET_YELLOW); }
    QString surfaceText(RoadSurface s) const {
        return t(s == RoadSurface::Asphalt ? ET_ASPHALT : ET_CONCRETE);
    }

    QFont font(double points, bool bold = false) const {
        QFont f(mFontFamily);
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }
    // Measured against the writer device, so text sizes are the same in the measuring run, which
    // has no painter.
    QFontMetricsF metrics(const QFont& f) const { return QFontMetricsF(f, &mWriter); }

    // The writer turns a page only in the drawing run, but the page number advances in both, which
    // is how the first run counts pages.
    void newPage() {
        footer();
        if (mPainter) mWriter.newPage();
        ++mPageNumber;
        mY = mBody.top();
    }
    // Starts a new page unless `height` still fits on this one.
    void room(double height) {
        // The `mY > mBody.top()` test stops a block taller than a page from pushing out an empty
        // page; such a block simply starts on the current one.
        if (mY + height > mBody.bottom() && mY > mBody.top()) newPage();
    }

    void text(const QRectF& r, const QString& s, const QFont& f, int flags = Qt::AlignLeft | Qt::AlignVCenter,
              const QColor& colour = kText) {
        // In the measuring run nothing is drawn; callers still advance `mY` as if it had been.
        if (!mPainter) return;
        mPainter->setFont(f);
        mPainter->setPen(colour);
        mPainter->drawText(r, flags, s);
    }

    void footer() {
        const QFont f = font(7.5);
        const QRectF r(mPage.left(), mPage.bottom() - 5 * mMm, mPage.width(), 5 * mMm);
        text(r, QStringLiteral("Lumora Tools ") + mO.programVersion, f, Qt::AlignLeft | Qt::AlignBottom);
        // In the measuring run `mPageCount` is 0, but this text is not drawn then.
        text(r, t(ET_PAGE, QString::number(mPageNumber), QString::number(mPageCount)), f,
             Qt::AlignRight | Qt::AlignBottom);
    }

    // Lines of caption and value; long values wrap.
    void keyValues(const QList<std::pair<QString, QString>>& rows, const QRectF& column, double points,
                   const QList<QColor>& colours = {}) {
        // The key column is as wide as the widest bold caption plus 2 mm. Each row is as tall as
        // its wrapped value or one key line, whichever is more, and `mY` ends below the last row.
        // The column's height is not used to limit the rows, and no page break is taken here.
        const QFont key = font(points, true), value = font(points);
        double keyWidth = 0;
        for (const auto& [k, v] : rows) keyWidth = std::max(keyWidth, metrics(key).horizontalAdvance(k));
        keyWidth += 2 * mMm;
        double y = mY;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The 1e6 height leaves the wrapping measurement unbounded, so it reports the value's
            // full wrapped height.
            const QRectF valueRect(column.left() + keyWidth, y, column.width() - keyWidth, 1e6);
            const double h =
                std::max(metrics(value).boundingRect(valueRect, Qt::TextWordWrap, rows[i].second).height(),
                         metrics(key).height());
            text(QRectF(column.left(), y, keyWidth, h), rows[i].first, key, Qt::AlignLeft | Qt::AlignTop);
            text(QRectF(valueRect.topLeft(), QSizeF(valueRect.width(), h)), rows[i].second, value,
                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, colours.value(i, kText));
            y += h + 0.4 * mMm;
        }
        mY = y;
    }

    void header() {
        const QFont title = font(16, true);
        text(QRectF(mBody.left(), mY, mBody.width(), metrics(title).height()), t(ET_TITLE), title);
        mY += metrics(title).height() + 3 * mMm;
        QList<std::pair<QString, QString>> rows{
            {t(ET_INSTRUMENT), mE.survey.instrument},
            {t(ET_SERIAL), mE.survey.serialNumber},
            {t(ET_FIRMWARE), mE.survey.firmware},
            {t(ET_DATE), mO.locale.toString(mO.date, QLocale::ShortFormat)},
            {t(ET_RULE_SET), mE.ruleSet.name},
            {t(ET_SOURCE), mE.ruleSet.source},
            {t(ET_PROGRAM), QStringLiteral("Lumora Tools ") + mO.programVersion},
            {t(ET_COLOUR), colourText(mE.options.colour)},
            {t(ET_SURFACE), surfaceText(mE.options.surface)},
        };
        // The limit row appears only when a minimum was given in the options.
        if (mE.options.minimum)
            rows.append({t(ET_LIMIT), figure(*mE.options.minimum) + QStringLiteral(" (") + t(ET_MIN_GIVEN) +
                                          QLatin1Char(')')});
        keyValues(rows, mBody, 9);
        mY += 4 * mMm;
    }

    // The summary: one line per series, its header repeated on every page it runs over.
    void summary() {
        const QFont headingFont = font(12, true);
        // Asks for room for the heading plus about three more lines, so the heading does not stand
        // alone at a page's foot.
        room(metrics(headingFont).height() * 4);
        text(QRectF(mBody.left(), mY, mBody.width(), metrics(headingFont).height()), t(ET_SUMMARY),
             headingFont);
        mY += metrics(headingFont).height() + 1.5 * mMm;
        // Without series the summary is just a note, with no table and no legend.
        if (mE.series.isEmpty()) {
            text(QRectF(mBody.left(), mY, mBody.width(), metrics(font(9)).height()), t(ET_NO_READINGS),
                 font(9));
            mY += metrics(font(9)).height() + 4 * mMm;
            return;
        }
        const QStringList captions{t(ET_SERIES), t(ET_RECORDS),     t(ET_MEAN),  t(ET_MIN),   t(ET_MAX),
                                   t(ET_SD),     t(ET_BELOW_LIMIT), t(ET_CLASS), t(ET_LIMIT), t(ET_VERDICT)};
        QList<QStringList> rows;
        for (const SeriesEvaluation& s : mE.series) {
            // With no readings, the mean, minimum and maximum are blank; the other figures are
            // optional and blank whenever they are absent.
            const bool any = s.stats.count > 0;
            rows.append({s.label, QString::number(s.stats.count),
                         any ? figure(judgedMean(s.stats.mean)) : QString(),
                         any ? figure(s.stats.min) : QString(), any ? figure(s.stats.max) : QString(),
                         optionalFigure(s.stats.sd), percent(s.stats.belowLimitPct), s.achievedClass,
                         optionalFigure(s.limit), verdictText(s.verdict)});
        }
        // Columns as wide as their widest word or value; the font shrinks until the table fits the page.
        double points = 8.5;
        QList<double> widths;
        // Starts at 8.5 pt and shrinks by 0.5 pt until the columns fit. At 6 pt it stops shrinking
        // whatever the total. Width left over is shared equally; e.g. 10 columns totalling 150 mm
        // on a 180 mm body each gain 3 mm.
        for (;; points -= 0.5) {
            const QFontMetricsF bold = metrics(font(points, true)), plain = metrics(font(points));
            widths.clear();
            for (qsizetype c = 0; c < captions.size(); ++c) {
                double w = 0;
                // Captions wrap at spaces in the header, so a column need only fit its longest
                // caption word.
                for (const QString& word : captions[c].split(QLatin1Char(' ')))
                    w = std::max(w, bold.horizontalAdvance(word));
                for (const QStringList& row : rows) w = std::max(w, plain.horizontalAdvance(row[c]));
                widths.append(w + 2 * mMm);
            }
            double total = 0;
            for (double w : widths) total += w;
            if (total <= mBody.width() || points <= 6) {
                const double spare = std::max(0.0, mBody.width() - total) / widths.size();
                for (double& w : widths) w += spare;
                break;
            }
        }
        const QFont bold = font(points, true), plain = font(points);
        double headerHeight = 0;
        // The header is as tall as the tallest caption once it is wrapped to its column's inner
        // width.
        for (qsizetype c = 0; c < captions.size(); ++c)
            headerHeight = std::max(headerHeight, metrics(bold)
                                                      .boundingRect(QRectF(0, 0, widths[c] - 2 * mMm, 1e6),
                                                                    Qt::TextWordWrap, captions[c])
                                                      .height());
        headerHeight += 1.5 * mMm;
        const double rowHeight = metrics(plain).height() + 1.2 * mMm;

        // Fills the grey band and writes the captions: the first column aligned left, the rest
        // aligned right. It is called once here and again after each page break.
        const auto headerRow = [&] {
            if (mPainter) mPainter->fillRect(QRectF(mBody.left(), mY, mBody.width(), headerHeight), kHeading);
            double x = mBody.left();
            for (qsizetype c = 0; c < captions.size(); ++c) {
                text(QRectF(x + mMm, mY, widths[c] - 2 * mMm, headerHeight), captions[c], bold,
                     (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextWordWrap);
                x += widths[c];
            }
            mY += headerHeight;
        };
        headerRow();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            // Breaking row by row rather than with `room` lets the table continue over pages, with
            // the header repeated on each.
            if (mY + rowHeight > mBody.bottom()) {
                newPage();
                headerRow();
            }
            double x = mBody.left();
            for (qsizetype c = 0; c < captions.size(); ++c) {
                // Only the last column, the verdict, takes a colour. `rows[r]` belongs to
                // `mE.series[r]` because both are in the same order.
                const bool verdict = c == captions.size() - 1;
                text(QRectF(x + mMm, mY, widths[c] - 2 * mMm, rowHeight), rows[r][c], plain,
                     (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                     verdict ? verdictColour(mE.series[r].verdict) : kText);
                x += widths[c];
            }
            mY += rowHeight;
            if (mPainter) {
                mPainter->setPen(QPen(kRule, 0.1 * mMm));
                mPainter->drawLine(QPointF(mBody.left(), mY), QPointF(mBody.right(), mY));
            }
        }
        mY += 2 * mMm;
        legend();
        mY += 5 * mMm;
    }

    // What the dots' colours mean, for every chart and map of the report.
    void legend() {
        const QFont f = font(7.5);
        const double h = metrics(f).height(), radius = 0.22 * h;
        double x = mBody.left();
        const std::pair<QColor, int> entries[] = {{PointColours::kPass, ET_READINGS_PASS},
                                                  {PointColours::kFail, ET_READINGS_FAIL},
                                                  {PointColours::kNotCounted, ET_READINGS_OTHER}};
        for (const auto& [colour, number] : entries) {
            if (mPainter) {
                mPainter->setPen(Qt::NoPen);
                mPainter->setBrush(colour);
                mPainter->drawEllipse(QPointF(x + radius, mY + h / 2), radius, radius);
            }
            const QString caption = t(number);
            text(QRectF(x + 3 * radius, mY, mBody.width(), h), caption, f);
            // The next entry starts past the dot, the caption and a 5 mm gap.
            x += 3 * radius + metrics(f).horizontalAdvance(caption) + 5 * mMm;
        }
        mY += h;
    }

    // One series: its table on the left, the chart in the middle, the map on the right.
    void seriesBlock(const SeriesEvaluation& s) {
        const QFont headingFont = font(10.5, true), small = font(8.5);
        const double headingHeight = metrics(headingFont).height() + metrics(small).height() + 1.5 * mMm;
        const double drawingHeight = 58 * mMm;
        // The heading, the place line and the 58 mm drawings are kept together on one page.
        room(headingHeight + drawingHeight + 4 * mMm);
        if (mPainter) {
            mPainter->setPen(QPen(kRule, 0.2 * mMm));
            mPainter->drawLine(QPointF(mBody.left(), mY), QPointF(mBody.right(), mY));
        }
        mY += 1.5 * mMm;
        text(QRectF(mBody.left(), mY, mBody.width(), metrics(headingFont).height()),
             t(ET_SERIES) + QLatin1Char(' ') + s.label, headingFont);
        mY += metrics(headingFont).height();
        QStringList places;
        for (int i : {0, 1, 6, 7})  // location, street, line, direction
            if (!s.texts.value(i).isEmpty()) places << s.texts.value(i);
        text(QRectF(mBody.left(), mY, mBody.width(), metrics(small).height()),
             places.join(QStringLiteral(" · ")), small);
        mY += metrics(small).height() + 1.5 * mMm;

        const double top = mY;
        const bool any = s.stats.count > 0;
        QString colour = colourText(s.colour);
        if (s.colourFromInstrument) colour += QLatin1Char(' ') + t(ET_FROM_INSTRUMENT);
        const QList<std::pair<QString, QString>> rows{
            {t(ET_FIRST_RECORD), QString::number(s.firstRecord)},
            {t(ET_RECORDS), QString::number(s.stats.count)},
            {t(ET_MEAN), any ? figure(judgedMean(s.stats.mean)) : QString()},
            {t(ET_MIN), any ? figure(s.stats.min) : QString()},
            {t(ET_MAX), any ? figure(s.stats.max) : QString()},
            {t(ET_SD), optionalFigure(s.stats.sd)},
            {t(ET_BELOW_LIMIT), percent(s.stats.belowLimitPct)},
            {t(ET_CLASS), s.rule ? s.achievedClass : t(ET_NO_RULE)},
            {t(ET_LIMIT), optionalFigure(s.limit)},
            {t(ET_VERDICT), verdictText(s.verdict)},
            {t(ET_QUANTITY), quantityName(s.quantity)},
            {t(ET_COLOUR), colour},
        };
        QList<QColor> colours(rows.size(), kText);
        // Row 9 is the verdict in the list above; reordering the rows means moving this index too.
        colours[9] = verdictColour(s.verdict);
        const double tableWidth = 52 * mMm, mapWidth = 52 * mMm, gap = 3 * mMm;
        keyValues(rows, QRectF(mBody.left(), top, tableWidth, drawingHeight), 7.5, colours);
        const double tableBottom = mY;
        // The chart takes whatever width is left between the fixed-width table and map.
        const QRectF chart(mBody.left() + tableWidth + gap, top,
                           mBody.width() - tableWidth - mapWidth - 2 * gap, drawingHeight);
        const QRectF map(mBody.right() - mapWidth, top, mapWidth, drawingHeight);
        // The chart and map have fixed sizes, so only the drawing run needs to call them.
        if (mPainter) {
            PaintStyle style;
            style.language = mO.language;
            style.locale = mO.locale;
            style.font = font(6.5);
            style.unit = mE.ruleSet.unit;
            ChartPainter::paint(*mPainter, chart, s, style);
            MapPainter::paint(*mPainter, map, s, style);
        }
        // The next block starts 4 mm below whichever is lower: the table, which can outgrow the
        // drawings, or the drawings.
        mY = std::max(tableBottom, top + drawingHeight) + 4 * mMm;
    }

    QPdfWriter& mWriter;
    const SurveyEvaluation& mE;
    const ReportOptions& mO;
    QPainter* mPainter = nullptr;
    QRectF mPage, mBody;
    QString mFontFamily;
    double mMm = 1;
    double mY = 0;
    int mPageNumber = 1, mPageCount = 1;
};

}  // namespace

QByteArray evaluationReportPdf(const SurveyEvaluation& evaluation, const ReportOptions& options) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        // A4 portrait with margins of 15 mm left, top and right and 12 mm at the bottom, in the
        // order QMarginsF takes them.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter));
        writer.setTitle(evaluationText(ET_TITLE, options.language));
        writer.setCreator(QStringLiteral("Lumora Tools ") + options.programVersion);
        ReportLayout layout(writer, evaluation, options);
        // The measuring run; its page count feeds the footers of the drawing run.
        const int pages = layout.run(nullptr, 0);
        QPainter painter;
        // If painting cannot start, the result is an empty array, which `writeEvaluationReport`
        // reports as an error.
        if (!painter.begin(&writer)) return {};
        layout.run(&painter, pages);
        painter.end();
    }
    return bytes;
}

bool writeEvaluationReport(const QString& fileName, const SurveyEvaluation& evaluation,
                           const ReportOptions& options, QString* error) {
    const QByteArray pdf = evaluationReportPdf(evaluation, options);
    QString why;
    // An empty result is reported with "PDF" as its reason; otherwise `why` holds whatever
    // `writeWhole` left in it.
    if (pdf.isEmpty())
        why = QStringLiteral("PDF");
    else if (SafeFileWriter::writeWhole(fileName, pdf, why))
        return true;
    // `error` is optional; a null pointer just gets the false return.
    if (error) *error = evaluationText(ET_ERR_REPORT, options.language, fileName, why);
    return false;
}
