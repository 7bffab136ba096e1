// Value conversion: number pictures, text to number, dates and times.
