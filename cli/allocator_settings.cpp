// Settings of the program's allocator. tandrel links jemalloc (when the
// build finds it): a sync run builds millions of small tree nodes, then
// serialises them, and spends much of its time faulting in fresh pages and
// missing the TLB. Backing the heap with transparent huge pages (where the
// system offers them on request, as Debian does by default) cuts both; the
// MALLOC_CONF environment variable still overrides these settings.
#ifdef TANDREL_WITH_JEMALLOC
extern "C" {
// jemalloc reads this symbol once, at start-up.
// NOLINTNEXTLINE(readability-identifier-naming): the name jemalloc looks for.
extern const char* const malloc_conf;
const char* const malloc_conf = "thp:always,metadata_thp:auto";
}
#endif
