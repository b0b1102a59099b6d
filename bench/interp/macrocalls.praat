# The calls of macrocalls.qor: 100,000 calls of a procedure with two arguments that returns
# their sum.
procedure add2: .a, .b
  .result = .a + .b
endproc

sum = 0
for i from 0 to 99999
  @add2: sum, 3
  sum = add2.result
endfor
writeInfoLine: "macro calls done: sum = ", sum
