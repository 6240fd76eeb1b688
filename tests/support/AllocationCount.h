#pragma once
// Counts the allocations of a program that links glimmora_allocation_count (the scene's unit tests,
// the benchmarks): it replaces the global operator new and delete, memory still coming from malloc.

// Allocations made through operator new by this program so far.
long allocationCount();

// Called on every counted allocation, from inside operator new, so it must not allocate itself
// through it; nullptr (the default) for none. Lets a benchmark record where allocations come from.
void setAllocationHook(void (*hook)());
