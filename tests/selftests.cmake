# One velmo_selftest(...) line per self-test switch the program offers.
velmo_selftest(--touchtest)
velmo_selftest(--structtest)
velmo_selftest(--canvastest)
velmo_selftest(--mixtest)
velmo_selftest(--mp3test)
velmo_selftest(--retimetest)
velmo_selftest(--vbrushtest)
