# One velmo_selftest(...) line per self-test switch the program offers.
velmo_selftest(--touchtest)
