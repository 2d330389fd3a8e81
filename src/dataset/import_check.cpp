#include "dataset/import_check.h"

#include "dataset/dataset_classes.h"
#include "dataset/import_value.h"
#include "dataset/parameter_list.h"
#include "device/frame_protocol.h"
#include "device/parameter_access.h"
#include "device/parameter_format.h"
#include "foundation/strings.h"

namespace {
constexpr int firstCode = 1000;
constexpr int lastCode = 9999;

TDS_ROW_PLAN decided(TDS_ROW_PLAN plan, TDS_RowAction action, const QString &why) {
  plan.action = action;
  plan.why = why;
  return plan;
}

QString joined(const QString &first, const QString &second) {
  return first.isEmpty() ? second : first + QStringLiteral("; ") + second;
}
} // namespace

TDS_ROW_PLAN DS_CheckRow(const QString &text, int line, const TDS_OPTIONS &options) {
  TDS_ROW_PLAN plan;
  plan.line = line;
  if (text.trimmed().isEmpty())
    return decided(plan, TDS_RowAction::Skip, QStringLiteral("empty line"));
  const TDS_ROW row = DS_ReadRow(text);
  plan.name = row.name;
  plan.found = row.value;
  if (row.fields < DS_RowFieldsNeeded)
    return decided(plan, TDS_RowAction::Refuse,
                   QStringLiteral("the row has %1 fields, a list row at least %2")
                       .arg(row.fields)
                       .arg(DS_RowFieldsNeeded));
  const std::optional<TDS_DECIMAL> id = DS_ParseDecimal(row.id);
  if (!id || id->places != 0)
    return decided(plan, TDS_RowAction::Refuse, QStringLiteral("the ID \"%1\" is not a number").arg(row.id));
  if (id->mantissa < firstCode || id->mantissa > lastCode)
    return decided(
        plan, TDS_RowAction::Refuse,
        QStringLiteral("the ID %1 lies outside %2 ... %3").arg(row.id).arg(firstCode).arg(lastCode));
  plan.code = int32_t(id->mantissa);

  const TPRM_DATA d = PRM_ReadByCode(plan.code);
  if (DEV().lastResult != DEV_OK)
    return decided(plan, TDS_RowAction::Refuse, QStringLiteral("the instrument did not answer"));
  if (d.cod != plan.code)
    return decided(plan, TDS_RowAction::Refuse,
                   QStringLiteral("the instrument has no parameter with this ID"));
  plan.name = d.nam[0];
  plan.before = d.val;
  if (PRM_IsReadOnly(d))
    return decided(plan, TDS_RowAction::Skip, QStringLiteral("read-only"));
  if (!DS_Filter(d, options))
    return decided(plan, TDS_RowAction::Skip, DS_ClassName(d) + QStringLiteral(", not part of this import"));

  const TDS_VALUE_READ read = DS_ReadValue(row.value, d);
  if (!read.value)
    return decided(plan, TDS_RowAction::Refuse, read.why);
  plan.value = *read.value;
  QString note;
  if (read.scaled)
    note = QStringLiteral("read as %1 with the parameter's %2 decimal places")
               .arg(plan.value)
               .arg(PRM_Decimals(d));
  if (!DS_TextShows(row.text, plan.value, d)) {
    plan.textWarning = true;
    note = joined(note, QStringLiteral("warning: the value text \"%1\" is not the number %2, which shows as "
                                       "\"%3\"; the number is written")
                            .arg(row.text)
                            .arg(plan.value)
                            .arg(STR_RemoveSpaces(PRM_FormatValue(plan.value, d))));
  }
  return decided(plan, TDS_RowAction::Write, note);
}
