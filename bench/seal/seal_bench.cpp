// The protection chain of a parameter list file, both ways, on a list of
// the size a full export produces.
#include "foundation/base64.h"
#include "foundation/checksum.h"
#include "foundation/comments.h"
#include "foundation/protection_keys.h"
#include "foundation/seal.h"

#include <benchmark/benchmark.h>

namespace {

QStringList parameterList(int rows) {
  QStringList lines{QStringLiteral("TMV480Z parameter list, serial=[000042]"),
                    QStringLiteral("Index,ID,Flags,Value_num,Value_txt,Name,Unit")};
  for (int i = 0; i < rows; ++i)
    lines.append(QStringLiteral("%1,%2,0x0004,%3,\"%3.0\",\"Parameter %1 Grenzwert\",\"°C\"")
                     .arg(i)
                     .arg(1000 + i)
                     .arg(i * 7));
  return lines;
}

void BM_ProtectParameterList(benchmark::State &state) {
  const QStringList plain = parameterList(int(state.range(0)));
  for (auto _ : state) {
    QStringList lines = plain;
    CHK_Append(lines, CHK_SEED_DATASET);
    SEAL_Text(lines, SEAL_DefaultKey());
    B64_EncodeText(lines);
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProtectParameterList)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_OpenParameterList(benchmark::State &state) {
  QStringList wrapped = parameterList(int(state.range(0)));
  CHK_Append(wrapped, CHK_SEED_DATASET);
  SEAL_Text(wrapped, SEAL_DefaultKey());
  B64_EncodeText(wrapped);
  for (auto _ : state) {
    QStringList lines = wrapped;
    B64_DecodeText(lines);
    const bool ok = SEAL_Open(lines, SEAL_DefaultKey()) && CHK_Verify(lines, CHK_SEED_DATASET);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenParameterList)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_StripDictionaryComments(benchmark::State &state) {
  QStringList dictionary;
  for (int i = 0; i < state.range(0); ++i)
    dictionary.append(QStringLiteral("%1 Text number %2 // note /* x */").arg(i, 8, 16, QChar('0')).arg(i));
  for (auto _ : state) {
    QStringList lines = dictionary;
    TXT_StripComments(lines);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_StripDictionaryComments)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
