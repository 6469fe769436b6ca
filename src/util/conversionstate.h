#pragma once

// Where a source of the input list stands in the latest run: the run tells it, the list shows it.
// A row that no run has taken yet has none.
enum class ConversionState { None, Waiting, Converting, Converted, ConvertedInPart, NotConverted };
