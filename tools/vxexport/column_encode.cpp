/*
 * Turns one row into a vector of values that is reused from row to row, with encode() calling
 * ValueFill once per column.
 */
#include "column_encode.h"

namespace {

// Sets the values in place, one after the other: a row's values are set
// anew for every row.
struct ValueFill {
  Value* v;
  // Only the encoding changes; the other members keep what an earlier row left, so a reader must
  // look at the encoding first.
  void empty() { (v++)->encoding = Encoding::Empty; }
  void text(std::string_view s, bool plain) {
    v->encoding = Encoding::Text;
    v->text = s;
    v->plain = plain;
    ++v;
  }
  void flag(bool f) {
    v->encoding = Encoding::Flag;
    v->flag = f;
    ++v;
  }
  void integer(long i) {
    v->encoding = Encoding::Integer;
    v->integer = i;
    ++v;
  }
  void number(Encoding e, double d, int decimals) {
    v->encoding = e;
    v->number = d;
    v->decimals = static_cast<uint8_t>(decimals);
    ++v;
  }
  template <int D>
  void fixed(double d) {
    number(Encoding::Fixed, d, D);
  }
  template <int D>
  void rounded(double d) {
    number(Encoding::Rounded, d, D);
  }
  void significant(float f) { number(Encoding::Significant, f, 0); }
};

}  // namespace

// The reference is to values_ itself, so the next call overwrites what it shows.
const std::vector<Value>& ColumnTable::values(const Row& r) {
  prepare(r);
  ValueFill fill{values_.data()};
  encode(r, fill);
  return values_;
}
