// Generating the SELECT of a component with 20 fields, 5 joins and 10 search
// conditions, against reading every attribute and collection the generation
// uses through the engine's interfaces. Same run, the same stand-in engine.
// The generation should cost at most about twice the reading.

#include <benchmark/benchmark.h>

#include <string>

#include "engineaccess.h"
#include "fakeengine.h"
#include "sqlgen.h"

namespace {

struct Fixture {
    zv::database::test::Model model;
    ComPtr<zv::database::test::Component> component;
    zv::database::CDatabaseSettings settings;

    Fixture()
    {
        // dataSource names six tables, two under aliases ("a", "c") and one ("t 5") with a space,
        // quoted. The tables array below lists the names as the query uses them, so fields and
        // joins refer to aliases where one is given.
        component = model.component({{"dataSource", "t0, t1 a, t2, t3 c, t4, \"t 5\""}, {"orderBy", "t0.id"}});
        const char* tables[] = {"t0", "a", "t2", "c", "t4", "t 5"};
        // The fields cycle through the six names: i = 7 gives table "a" and field "a.f7". Only
        // when i % 3 == 0 is there an alias ("a0", "a3", …, "a18"), so 7 of the 20 fields carry
        // one.
        for (int i = 0; i < 20; ++i) {
            std::string t = tables[i % 6];
            component->add("Fields", {{"tableName", t},
                                      {"fieldName", t + ".f" + std::to_string(i)},
                                      {"alias", i % 3 ? "" : "a" + std::to_string(i)}});
        }
        // Each table joins the one before it: i = 1 links t0.id to a.pid. Odd i gives inner joins
        // and even i left joins, so the five joins run inner, left, inner, left, inner.
        for (int i = 1; i < 6; ++i) {
            std::string l = tables[i - 1], r = tables[i];
            component->add("JoinLinks", {{"tableLeft", l},
                                         {"tableRight", r},
                                         {"fieldLeft", l + ".id"},
                                         {"fieldRight", r + ".pid"},
                                         {"joinType", i % 2 ? "inner" : "left"},
                                         {"conditionType", "Equal"}});
        }
        // Odd i gives Equal and even i gives Contains. dataType is Integer for i = 0, 3, 6 and 9
        // and Text otherwise. Every condition uses the "and" operator.
        for (int i = 0; i < 10; ++i)
            component->add("TableParameters", {{"field", std::string(tables[i % 6]) + ".f" + std::to_string(i)},
                                               {"searchConditionType", i % 2 ? "Equal" : "Contains"},
                                               {"parameterSource", "p" + std::to_string(i)},
                                               {"dataType", i % 3 ? "Text" : "Integer"},
                                               {"logicOperator", "and"}});
        settings.fieldLeftDelim = settings.fieldRightDelim = "\"";
        settings.joinSyntax = "ANSI";
        settings.joinType = "Nested";
        settings.ansiKeyWords = zv::database::keyWordList("SELECT,FROM,ORDER");
    }
};

// The function-local static builds the fixture on the first call, before either timing loop
// starts, so its setup is never timed.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_GenerateSelect(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // A new SqlGeneration is made in every iteration, so its construction is timed together
        // with Build.
        zv::database::SqlGeneration g(f.component.get(), f.settings);
        zv::database::GeneratedStatement st;
        g.Build(true, false, &st);
        benchmark::DoNotOptimize(st.sql);
    }
}
BENCHMARK(BM_GenerateSelect);

// The reference: every attribute the generation reads, read once through the interfaces.
void BM_ReadWhatItUses(benchmark::State& state)
{
    Fixture& f = fixture();
    IZVObject* c = f.component.get();
    // The attribute names read for each collection include some the fixture never sets
    // (leftBrackets, expression, parameterType…), so reads of absent attributes are part of the
    // reference too.
    const std::pair<const char*, std::vector<const char*>> uses[] = {
        {"Fields", {"tableName", "fieldName", "alias"}},
        {"JoinLinks", {"tableLeft", "tableRight", "fieldLeft", "fieldRight", "joinType", "conditionType"}},
        {"TableParameters",
         {"leftBrackets", "rightBrackets", "logicOperator", "conditionType", "expression", "field",
          "searchConditionType", "parameterType", "parameterSource", "dataType"}},
    };
    for (auto _ : state) {
        size_t bytes = 0;
        for (const char* a : {"dataSource", "orderBy", "fieldsList"}) bytes += zv::database::attributeOr(c, a).size();
        for (const auto& [name, attributes] : uses) {
            ComPtr<IZVCollection> col;
            zv::database::collection(c, name, &col);
            LONG n = 0;
            zv::database::count(col.get(), &n);
            // Items are fetched by 1-based index, from 1 through n inclusive.
            for (LONG i = 1; i <= n; ++i) {
                ComPtr<IZVObject> it;
                zv::database::item(col.get(), i, &it);
                for (const char* a : attributes) bytes += zv::database::attributeOr(it.get(), a).size();
            }
        }
        // The summed sizes go to DoNotOptimize so that the reads cannot be dropped as unused.
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadWhatItUses);

}  // namespace

BENCHMARK_MAIN();
