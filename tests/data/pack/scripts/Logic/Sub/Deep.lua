Deep = true
