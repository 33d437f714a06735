function Main()
  print("main")
end
