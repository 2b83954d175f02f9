// The token cache answers every panel opening with one store read: keep that read cheap.
#include "base/SettingsStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void typedRead(benchmark::State &state)
{
    QTemporaryDir dir;
    brevilox::SettingsStore store(dir.filePath(QStringLiteral("bench.json")));
    store.setString(QStringLiteral("auth_token_stamp"), QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.stringValue(QStringLiteral("auth_token_stamp")));
    }
}
BENCHMARK(typedRead);

BENCHMARK_MAIN();
