#pragma once
// One row of the vegetable table. Only the number and order of rows matter: vegetable id = row, and
// every text of a vegetable comes from the text table by its id.
struct MVEnemyTemplete {};
