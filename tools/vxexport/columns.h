// The channel columns of an export: one for each channel slot of the models
// exported, named from the model table ("cond_V_mS_m", "inph_ppt"), the
// same name for the same channel of different models.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"
#include "export_row.h"

class ChannelColumns {
 public:
  ChannelColumns();
  void add(const MeterModel& m);
  const std::vector<std::string>& names() const { return names_; }
  // The column of slot `slot` of model m, or -1.
  int column(const MeterModel& m, int slot) const { return slot_[modelIndex(m)][slot]; }
  // The quantity and unit of a column, for axis labels ("cond V", "mS/m").
  const std::string& label(int column) const { return labels_[column]; }
  const std::string& unit(int column) const { return units_[column]; }

 private:
  std::vector<std::string> names_, labels_, units_;
  int slot_[kModelCount][6];
};

// "cond_V_mS_m" for a channel.
std::string channelName(const Channel& c);

// The channel value of a row for column `col`, when it has one.
bool channelValue(const Row& r, const ChannelColumns& cols, int col, float* v);

// A channel value as the decimal the logger shows (49.6, not the float's
// 49.600002), for formats that store doubles.
double shownValue(float v);
