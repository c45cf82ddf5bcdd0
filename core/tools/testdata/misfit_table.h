// The table the misfit texts are checked against.
inline constexpr T kTextNotEnoughSpace{0x86003120, 1};
