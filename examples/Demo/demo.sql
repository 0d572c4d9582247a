-- The sample database of the Demo project: a small shop. examples/CMakeLists.txt
-- builds demo.db from this script into the build tree; the project reaches it
-- over ODBC with the SQLite driver.
PRAGMA foreign_keys = ON;

CREATE TABLE categories (
    category_id   INTEGER PRIMARY KEY,
    category_name TEXT NOT NULL UNIQUE
);

CREATE TABLE products (
    product_id   INTEGER PRIMARY KEY,
    category_id  INTEGER NOT NULL REFERENCES categories(category_id),
    product_name TEXT NOT NULL,
    price        NUMERIC NOT NULL CHECK (price >= 0),
    in_stock     INTEGER NOT NULL DEFAULT 0,
    added        DATE NOT NULL
);

CREATE TABLE customers (
    customer_id INTEGER PRIMARY KEY,
    name        TEXT NOT NULL,
    email       TEXT,
    city        TEXT
);

CREATE TABLE orders (
    order_id    INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers(customer_id),
    product_id  INTEGER NOT NULL REFERENCES products(product_id),
    quantity    INTEGER NOT NULL CHECK (quantity > 0),
    ordered     DATE NOT NULL
);

INSERT INTO categories VALUES (1, 'Books'), (2, 'Music'), (3, 'Garden');

INSERT INTO products VALUES
    (1, 1, 'A Field Guide to Moths', 24.50, 12, '2023-02-01'),
    (2, 1, 'Cooking with Lentils', 18.00, 4, '2023-03-15'),
    (3, 2, 'Harbour Songs (CD)', 12.99, 30, '2023-01-20'),
    (4, 3, 'Copper Watering Can', 39.90, 7, '2023-04-02'),
    (5, 3, 'Seed Tray, 24 Cells', 6.75, 55, '2023-04-10'),
    (6, 2, 'Night Train (Vinyl)', 27.00, 0, '2023-05-05');

INSERT INTO customers VALUES
    (1, 'Mara Ellison', 'mara@example.org', 'Leeds'),
    (2, 'Tomas Ribeiro', 'tomas@example.org', 'Porto'),
    (3, 'Ingrid Holm', NULL, 'Uppsala');

INSERT INTO orders VALUES
    (1, 1, 4, 1, '2023-05-11'),
    (2, 1, 5, 3, '2023-05-11'),
    (3, 2, 1, 1, '2023-06-02'),
    (4, 3, 3, 2, '2023-06-20');
