#pragma once
// Allocations made through operator new by this test program so far.
long allocationCount();
