# The cells of tablecells.qor: a table of 100,000 rows filled cell by cell, then every cell
# read back.
t = Create Table with column names: "t", 100000, "v"
for i from 1 to 100000
  Set numeric value: i, "v", (i - 1) mod 100
endfor
s = 0
for i from 1 to 100000
  y = Get value: i, "v"
  s = s + y
endfor
writeInfoLine: "table cells done: sum = ", s
